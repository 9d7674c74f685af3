#pragma once
// The first-person kit in one include: the player rig, held items, the input component, damage
// opponents and footsteps.
#include "platform/fpskit/damage.hpp"
#include "platform/fpskit/first_person_input.hpp"
#include "platform/fpskit/first_person_player.hpp"
#include "platform/fpskit/footsteps.hpp"
#include "platform/fpskit/held_weapon.hpp"
#include "platform/fpskit/opponents.hpp"
#include "platform/fpskit/register.hpp"
