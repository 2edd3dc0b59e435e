// Drives web requests from the frame loop: transfers advance and finish once a frame, early, so
// that routines waiting on them resume in the same frame. HTTP shuts down with the engine.

#include "engine/core/Engine.hpp"
#include "engine/net/WebRequest.hpp"

namespace engine {
namespace {

class WebRequestSystem : public EngineSystem {
public:
    explicit WebRequestSystem(const EngineOptions&) {}
    ~WebRequestSystem() override { WebRequest::Shutdown(); }

    void EarlyUpdate() override { WebRequest::PollAll(); }
};

ENGINE_REGISTER_SYSTEM(WebRequestSystem, NETWORK);

}  // namespace
}  // namespace engine
