// A shared library that is no component: it has none of the registration exports.
extern "C" __attribute__((visibility("default"))) int NqNotAComponent() {
    return 1;
}
