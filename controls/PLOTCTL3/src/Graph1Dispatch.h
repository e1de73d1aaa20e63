#pragma once
// _DGraph1 by DISPID over the control's logic (hosts call it through the control object).
#include "Graph1Logic.h"
#include "nq/comdispatch.h"

namespace plotctl {

const nq::com::DispatchTable<Graph1Logic>& graph1Table();

}  // namespace plotctl
