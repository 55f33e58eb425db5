/*
 * Passes a script's requests on to its engine, and its memory to the shared block pool. The engine
 * is reached through the owning object, so these calls need a script that already belongs to one.
 * Routines started by name are looked up in the class's operations and then take the same path as
 * ready-made ones.
 */
#include "engine/core/Component.h"

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace rt {

const std::string& Component::TypeName() const { return Class().name(); }

Script::~Script() = default;

void* Script::operator new(std::size_t size) { return BlockPool::Scripts().Allocate(size); }
void Script::operator delete(void* p, std::size_t size) noexcept { BlockPool::Scripts().Free(p, size); }

void Script::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // Until the object is live only the flag changes; the engine reads it when it awakens the
    // script.
    if (object() && engine().IsLive(object())) engine().ScriptEnabled(this, e);
}

Store& Script::store() const { return engine().store(); }
Log& Script::log() const { return engine().log(); }
const Time& Script::EngineTime() const { return engine().time(); }

void Script::Invoke(std::string_view op, float delay) { engine().Invoke(this, op, delay); }
void Script::CancelInvoke() { engine().CancelInvoke(this); }
bool Script::IsInvoking() const { return engine().IsInvoking(this); }

void Script::StartRoutine(Routine r) { engine().StartRoutine(this, std::move(r)); }

void Script::StartRoutine(std::string_view name, const Arg& arg) {
    const OpInfo* op = Class().FindOp(name);
    // A plain operation without a routine is refused too, with the same warning.
    if (!op || !op->routine) {
        log().Warning("no routine named " + std::string(name) + " on " + TypeName());
        return;
    }
    StartRoutine(op->routine(*this, arg));
}

void Script::StopAllRoutines() { engine().StopAllRoutines(this); }

}  // namespace rt
