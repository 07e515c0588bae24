// The SAT base's one public header: the solver instance, the local search
// for stable extensions, and the steps the abstract-framework engines share.
#pragma once

#include "sat/sat_instance.h"
#include "sat/stable_walk.h"
#include "sat/steps.h"
