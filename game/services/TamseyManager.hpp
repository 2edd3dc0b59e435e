#pragma once
// The game's one bridge to the publisher's SDK (through the Pelto facade): interstitials and rewarded
// adverts by placement, the automatic interstitial timer, the banner, statistics events, the
// publisher's configuration, the on-screen tip, the back key and the music mute pass. Its tips are
// Chinese in every language.
//
// One bridge lives for the whole process, on the object of the content template "TamseyManager"
// (its tip label, native-advert area and exit panel are children of it). Every scene a run can start
// in holds that template; a later copy destroys itself. Callers reach it through `instance` and test
// it first: headless tests and tools may run without one.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.hpp"
#include "game/services/Pelto.hpp"

namespace engine {
class Text;
class RectTransform;
}  // namespace engine

// The publisher's placement names.
struct VideoData {
    static constexpr const char* p_game_win = "game_win";
    static constexpr const char* p_game_fail = "game_fail";
    static constexpr const char* p_game_in_oppo = "game_in_oppo";
    static constexpr const char* p_sign_game_oppo = "sign_game_oppo";
    static constexpr const char* p_game_in = "game_in";
    static constexpr const char* p_exit_game = "exit_game";
    static constexpr const char* p_level_win = "level_win";
    static constexpr const char* p_level_fail = "level_fail";
    static constexpr const char* v_item_mfzs = "item_mfzs";
    static constexpr const char* v_double_mfzs = "double_mfzs";
    static constexpr const char* v_pass_mfzs = "pass_mfzs";
    static constexpr const char* v_level_win_mfzs = "level_win_mfzs";
    static constexpr const char* v_dj_mfzs = "dj_mfzs";
    static constexpr const char* v_gift_mfzs = "gift_mfzs";
    static constexpr const char* v_skin = "skin";
    static constexpr const char* v_skin_mfzs = "skin_mfzs";
    static constexpr const char* v_shop_mfzs = "shop_mfzs";
    static constexpr const char* v_home_mfzs = "home_mfzs";
    static constexpr const char* v_sign_mfzs = "sign_mfzs";
    static constexpr const char* v_fast_mfzs = "fast_mfzs";
    static constexpr const char* v_box_mfzs = "box_mfzs";
    static constexpr const char* v_mission_mfzs = "mission_mfzs";
    static constexpr const char* v_coin_mfzs = "coin_mfzs";
    static constexpr const char* v_level_fail_mfzs = "level_fail_mfzs";
};

class TamseyManager : public engine::Behaviour {
    ENGINE_TYPE(TamseyManager, engine::Behaviour)

public:
    static constexpr const char* NEW_USER_KEY = "isNewUser";
    static constexpr float TIP_SECONDS = 1.5f;
    static constexpr float NEW_USER_SECONDS = 5.0f;
    static constexpr float SET_NEW_USER_SECONDS = 60.0f;
    static constexpr int DEFAULT_CP_TIME = 60;
    static constexpr const char* AUTO_PLAQUE_POSITION = "active_plaqueA";
    static constexpr const char* BANNER_POSITION = "banner";
    static constexpr const char* NATIVE_POSITION = "mini_video";
    static constexpr const char* MESSAGE_POSITION = "load_msg";
    // Callers show this themselves when CheckAdReady says no.
    static constexpr const char* AD_NOT_READY_TIP = "广告未准备好";
    static constexpr const char* NO_VIDEO_TIP = "沒有视频广告";
    static constexpr const char* VIDEO_FAILED_TIP = "打开视频失败";
    static constexpr const char* PLAY_AGAIN_TIP = "获得50资金";
    static constexpr const char* CONTACT_TEXT = "当你在游戏中遇到问题时\n请通过以下方式联系我们:{0}";

    // A rewarded advert's reward: tie it to its owner (Reward(this, &T::Member)) so that it does not
    // run once the object that asked is gone.
    using Reward = Pelto::Callback<>;
    using ConfigAction = Pelto::Callback<const std::string&>;

    static engine::Handle<TamseyManager> instance;

    engine::Handle<engine::RectTransform> m_mainHT;  // area reserved for the native advert "mini_video"
    engine::Handle<engine::Text> m_tip;              // its object is hidden while no tip shows
    engine::Handle<engine::GameObject> m_exitPanel;  // inactive until the back key opens it
    int cpTime = DEFAULT_CP_TIME;                    // seconds between automatic interstitials
    std::vector<std::string> nameArray;

    // An interstitial at `position`, outside no-advert channels, when the publisher allows it at
    // `level` and the player is no longer a new user. Nothing comes back to the caller: the third
    // argument some callers pass ("no callback") is ignored.
    void OnShowAdPlaque(std::string_view position, int level, std::nullptr_t noCallback = nullptr);
    // A rewarded advert; `reward` runs on success. In a no-advert channel it runs at once.
    void OnShowAd(std::string_view position, Reward reward);
    // Whether the rewarded advert at `position` is ready; callers test it before OnShowAd.
    bool CheckAdReady(std::string_view position);
    // Shows `text` in the tip label for 1.5 s of scaled time.
    void ShowTip(std::string_view text);
    // Mutes every audio source now present while music is off, unmutes them while it is on.
    void GetAllAudio();
    // Statistics events, without and with one attribute.
    void OnTjCustom(std::string_view eventId);
    void OnTjCustom(std::string_view eventId, std::string_view key, std::string_view value);
    // Asks for the publisher's configuration; once a usable answer arrives, `action` gets the value
    // of `key`.
    void GetServerConfig(std::string_view key, ConfigAction action);
    // A no-advert channel: "sucai" or "common", exactly.
    bool GetChannel();
    // Whether the channel name contains `text`.
    bool GetChannel(std::string_view text);
    // Hides the native advert area and closes "mini_video" (the exit panel opening).
    void OnHidePelto();

    // Thin rules over the facade that nothing in the game calls yet.
    void OnShowPelto();
    void OnShowMSG(engine::RectTransform* area, std::string_view title);
    void OnHideMSG(engine::RectTransform* area, std::string_view title);
    void OnShowAdPlaqueNoOppo(std::string_view position, int level);
    void OnShowAdPlaqueOppo(std::string_view position, int level);
    void CheckAdReady(std::string_view position, engine::GameObject* button, engine::GameObject* videoIcon);
    void CheckVideoImage(engine::GameObject* videoIcon);
    void OnShowBtnByChanel(engine::GameObject* moreGameBtn, engine::GameObject* yhBtn,
                           engine::GameObject* ysBtn, engine::Text* oppoText, engine::Text* fkEmailText);
    void OnTjStartLevel(int level);
    void OnTjLevelFail(int level);
    void OnTjStartWin(int level);
    bool GetAuditSwitch();
    std::string GetBadWord(std::string_view sentence);
    std::string GetCompany();
    void HideAdBanner() {}

    // Named timers.
    void HideTip();
    void StartGetNewUser();
    void SetNewUser();
    void ShowPlaque();

    static void Reflect(engine::Reflector<TamseyManager>& r);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The "cp" answer: a whole number of seconds above 0 becomes the new period.
    void SetPlaquePeriod(const std::string& text);
    void StartPlaqueTimer();
    engine::Routine CloseMessageAdLater();
    engine::Rect ScreenRectOf(engine::RectTransform* area) const;

    bool isDuplicate = false;
};
