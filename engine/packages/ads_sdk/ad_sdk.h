#pragma once
// A stand-in for the ad mediation SDK that never leaves the machine. It answers the same calls
// a real mediation SDK does and raises the same events, with delays, fill and display times
// taken from AdSettings and fills drawn from its own seeded generator, so a seed gives the same
// ads on every run. It has no clock: the engine drives it with Update(unscaled time) once a
// frame, and every event is raised from there, never inside the call that caused it.
//
// There is one instance for the process (Instance()); ResetForTests() replaces it with a fresh
// one. Every call and every event is kept in Records() and written to the log.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/packages/ads_sdk/ad_settings.h"
#include "engine/packages/ads_sdk/ad_vocabulary.h"

namespace engine::ads {

class AdSdk {
  public:
    using HandlerId = std::uint64_t;
    using Handler = std::function<void(const AdEventArgs&)>;

    // What covers the game while a full-screen ad or the consent dialog is up.
    struct CoveringAd {
        AdKind kind = AdKind::Interstitial;
        std::string adUnitId;  // empty for the consent dialog
        double since = 0.0;    // unscaled time it was shown
    };
    // A banner as a front end would draw it: on screen when shown and loaded.
    struct BannerView {
        std::string adUnitId;
        AdPosition position = AdPosition::TopCenter;
        bool shown = false;
        bool loaded = false;
    };

    static AdSdk& Instance();
    // Drops the instance with its state, handlers and record; the next Instance() is new and
    // has the default settings. Not to be called from an event handler.
    static void ResetForTests();

    explicit AdSdk(const AdSettings& settings = {});

    // Replaces the settings and reseeds the generator; the initial consent status is taken from
    // them. Meant for start-up, before the first call.
    void Configure(const AdSettings& settings);
    const AdSettings& Settings() const { return settings_; }

    // Start-up and per-unit set-up.
    void InitializeSdk(const std::string& adUnitId);
    bool IsSdkInitialized() const { return initialized_; }
    void LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds);
    void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds);
    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds);

    // Banners. A created banner is shown as soon as it loads unless it was hidden.
    void CreateBanner(const std::string& adUnitId, AdPosition position);
    void ShowBanner(const std::string& adUnitId, bool shown);
    void DestroyBanner(const std::string& adUnitId);

    // Interstitials.
    void RequestInterstitialAd(const std::string& adUnitId, std::string_view keywords = "",
                               std::string_view userDataKeywords = "");
    void ShowInterstitialAd(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;

    // Rewarded videos.
    void RequestRewardedVideo(const std::string& adUnitId,
                              const std::vector<MediationSetting>& mediationSettings = {},
                              std::string_view keywords = "",
                              std::string_view userDataKeywords = "", double latitude = 0.0,
                              double longitude = 0.0, std::string_view customerId = "");
    void ShowRewardedVideo(const std::string& adUnitId, std::string_view customData = "");
    bool HasRewardedVideo(const std::string& adUnitId) const;

    // Privacy regulation and consent.
    GdprApplies IsGdprApplicable();
    ConsentStatus CurrentConsentStatus();
    void LoadConsentDialog();
    void ShowConsentDialog();
    bool IsConsentDialogReady() const { return consentReady_; }
    void ForceGdprApplicable();
    void GrantConsent();   // partner level
    void RevokeConsent();  // partner level

    // Event subscription. A handler added or removed while an event is being raised takes
    // effect from the next event on (a removed one is not called even for the current one).
    HandlerId AddHandler(Handler handler);
    HandlerId AddHandler(AdEventKind kind, Handler handler);
    void RemoveHandler(HandlerId id);

    // Runs everything that is due by this unscaled time, in the order it fell due.
    void Update(double unscaledNow);
    double Now() const { return now_; }

    // What a front end draws and the player does with it.
    bool IsCovering() const { return covering_.has_value(); }
    std::optional<CoveringAd> Covering() const;
    std::vector<BannerView> Banners() const;
    void Dismiss();                        // the close button of what covers the game
    void Click();                          // a click on the covering ad
    void AnswerConsentDialog(bool grant);  // the player's answer in the consent dialog
    // With a person at a window the consent dialog stays up until AnswerConsentDialog; headless
    // runs keep the settings' consent_seconds and consent_answer.
    void SetConsentWaitsForAnswer(bool waits) { consentWaitsForAnswer_ = waits; }
    void ClickBanner(const std::string& adUnitId);
    void ExpandBanner(const std::string& adUnitId);
    void CollapseBanner(const std::string& adUnitId);

    // The record of every call and event, oldest first.
    const std::vector<AdRecord>& Records() const { return records_; }
    int CountRecords(std::string_view name) const;
    void ClearRecords() { records_.clear(); }

  private:
    enum class LoadState { None, Loading, Ready };
    struct Slot {
        LoadState state = LoadState::None;
        std::uint64_t ticket = 0;  // changes whenever the slot does, so stale timers do nothing
    };
    struct BannerState {
        AdPosition position = AdPosition::TopCenter;
        bool shown = true;
        bool loaded = false;
        bool loading = false;
        std::uint64_t ticket = 0;
    };
    struct CoverState {
        CoveringAd ad;
        std::uint64_t ticket = 0;
    };
    struct Pending {
        double due = 0.0;
        std::uint64_t seq = 0;
        std::function<void()> run;
    };
    struct HandlerEntry {
        HandlerId id = 0;
        std::optional<AdEventKind> kind;
        std::shared_ptr<Handler> handler;
    };

    HandlerId Subscribe(std::optional<AdEventKind> kind, Handler handler);
    void Call(std::string name, std::vector<std::string> args, std::string result = {});
    void Schedule(double due, std::function<void()> run);
    void Post(AdEventArgs args);
    void Raise(const AdEventArgs& args);
    void Post(AdEventKind kind, const std::string& adUnitId = {}, const std::string& error = {});

    bool MayRequest(AdKind kind, const std::string& call, const std::string& adUnitId,
                    AdEventKind failure);
    void Answer(const std::string& adUnitId, std::function<void(bool, const std::string&)> then);
    void LoadBanner(const std::string& adUnitId);
    void RequestFullScreen(AdKind kind, const std::string& call, const std::string& adUnitId);
    void ShowFullScreen(AdKind kind, const std::string& call, const std::string& adUnitId);
    void StartCover(AdKind kind, const std::string& adUnitId, double seconds);
    void EndCover(bool playedToEnd, std::optional<bool> consentAnswer);
    void SetConsent(ConsentStatus status);
    GdprApplies Gdpr() const;
    std::map<std::string, Slot>& Slots(AdKind kind);
    const std::map<std::string, Slot>& Slots(AdKind kind) const;
    void LoadPlugins(AdKind kind, const char* call, const std::vector<std::string>& adUnitIds);
    BannerState* FindBanner(const std::string& call, const std::string& adUnitId);
    void BannerAction(const char* call, const std::string& adUnitId, AdEventKind event);

    AdSettings settings_;
    RandomGenerator random_;
    double now_ = 0.0;
    bool started_ = false;  // InitializeSdk accepted: requests are taken from here on
    bool initialized_ = false;
    double initDoneAt_ = 0.0;
    std::set<std::string> plugins_[3];  // banner, interstitial, rewarded video
    std::map<std::string, BannerState> banners_;
    std::map<std::string, Slot> interstitials_;
    std::map<std::string, Slot> rewarded_;
    bool consentLoading_ = false;
    bool consentReady_ = false;
    bool consentWaitsForAnswer_ = false;
    bool gdprForced_ = false;
    ConsentStatus consent_ = ConsentStatus::Unknown;
    std::optional<CoverState> covering_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::vector<Pending> pending_;
    bool updating_ = false;
    std::vector<HandlerEntry> handlers_;
    std::vector<AdRecord> records_;
};

}  // namespace engine::ads
