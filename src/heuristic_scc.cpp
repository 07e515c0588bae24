#include "heuristic_scc.h"
