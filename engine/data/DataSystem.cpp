// Opens the player's preferences and the encrypted store in the run's data directory for
// the lifetime of the engine, and closes them (saving what is pending) at shutdown.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/EncryptedStore.hpp"
#include "engine/data/PlayerPrefs.hpp"

namespace engine {
namespace {

class DataSystem : public EngineSystem {
public:
    explicit DataSystem(const EngineOptions& options) {
        PlayerPrefs::ResetForTests();
        EncryptedStore::ResetForTests();
        if (options.dataDir.empty()) return;  // preferences stay in memory
        std::filesystem::path dir(options.dataDir);
        PlayerPrefs::Open(dir / PlayerPrefs::FILE_NAME);
        EncryptedStore::Init(dir);
    }
    void BeforeShutdown() override { PlayerPrefs::Save(); }  // before any OnDestroy can fail
    ~DataSystem() override {
        PlayerPrefs::Close();
        EncryptedStore::ResetForTests();
    }
};

ENGINE_REGISTER_SYSTEM(DataSystem, DATA);

}  // namespace
}  // namespace engine
