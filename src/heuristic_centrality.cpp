#include "heuristic_centrality.h"
