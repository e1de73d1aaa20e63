#pragma once
// The hidden controls' key chord: C and U held down together, in either order.
class KeyChord {
  public:
    // A key went down; true when both are now held.
    bool Press(int key) {
        if (key == 'C') c_ = true;
        if (key == 'U') u_ = true;
        return c_ && u_;
    }
    void Release(int key) {
        if (key == 'C') c_ = false;
        if (key == 'U') u_ = false;
    }

  private:
    bool c_ = false;
    bool u_ = false;
};
