#include "heuristic_exp.h"
