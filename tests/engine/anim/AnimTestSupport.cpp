/*
 * Registers the test components with the engine and lists by name the fields and methods that
 * reflection can reach. Each EventLog method appends one line to calls, starting with the current
 * frame number, so a test can check order and timing together.
 */
#include "tests/engine/anim/AnimTestSupport.hpp"

namespace animtest {

ENGINE_REGISTER(Gauge);
ENGINE_REGISTER(EventLog);
ENGINE_REGISTER(EnableProbe);
ENGINE_REGISTER(PoseProbe);

void Gauge::Reflect(engine::Reflector<Gauge>& r) {
    r.field("fill", &Gauge::fill);
    r.field("tint", &Gauge::tint);
    r.field("frame", &Gauge::frame);
    r.field("lit", &Gauge::lit);
    r.field("offset", &Gauge::offset);
    r.field("style", &Gauge::style);
    r.field("label", &Gauge::label);
}

void EventLog::Ping() { calls.push_back(std::to_string(engine::Time::frameCount()) + " Ping"); }
void EventLog::Count(int n) {
    calls.push_back(std::to_string(engine::Time::frameCount()) + " Count " + std::to_string(n));
}
// std::to_string writes six decimals: 0.5 in frame 12 is logged as "12 Scale 0.500000".
void EventLog::Scale(float f) {
    calls.push_back(std::to_string(engine::Time::frameCount()) + " Scale " + std::to_string(f));
}
void EventLog::Say(std::string_view text) {
    calls.push_back(std::to_string(engine::Time::frameCount()) + " Say " + std::string(text));
}

void EventLog::Reflect(engine::Reflector<EventLog>& r) {
    r.method("Ping", &EventLog::Ping);
    r.method("Count", &EventLog::Count);
    r.method("Scale", &EventLog::Scale);
    r.method("Say", &EventLog::Say);
}

}  // namespace animtest
