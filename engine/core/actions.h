// Every action the engine offers.
#pragma once

#include "engine/core/action.h"
#include "engine/core/composite_actions.h"
#include "engine/core/ease_actions.h"
#include "engine/core/instant_actions.h"
#include "engine/core/interval_actions.h"
