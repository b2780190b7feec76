/*
 * Schedules its own object's destruction at Start; a zero or negative timeOut means no delay.
 */
#include "game/combat/bullet_auto_destroy.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace game {

void BulletAutoDestroy::Start() { GetEngine().Destroy(&Object(), timeOut > 0 ? timeOut : 0); }

void BulletAutoDestroy::Reflect(engine::Reflector& r) { r.Field("timeOut", timeOut); }

}  // namespace game
