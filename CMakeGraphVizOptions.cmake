# What `cmake --graphviz` writes (scripts/build asks for it): one graph of the suite's own targets
# for the layer check (scripts/check-layers), without a file per target.
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
