#include "heuristic_deg.h"
