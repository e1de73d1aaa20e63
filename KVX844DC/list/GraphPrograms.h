#pragma once
// Which graph programs are installed, as the data-information read finds them in the settings
// store: Norvaq Curves by its document type's open command (or its install location), Curvex
// and LayerPlot by whether their open command can be read at all.
struct GraphPrograms {
    bool norvaqCurves = false;
    bool curvex = false;
    bool layerPlot = false;
    bool operator==(const GraphPrograms&) const = default;
};

GraphPrograms DetectGraphPrograms();
