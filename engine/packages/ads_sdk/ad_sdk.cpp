/*
 * Simulates an ad SDK inside the game: requests are checked at once, answered from the configured
 * settings and a seeded random draw, and reported through events. Public calls go into a record
 * list and, where they have an outcome, put a step on one queue ordered by due time. Nothing
 * reaches a handler until Update moves the clock and runs the steps that have fallen due. A
 * full-screen ad needs its plugin list loaded and InitializeSdk called, then a request, then a
 * show; interstitials, rewarded videos and the consent dialog share one covering place, so one is
 * up at a time. Tickets drawn from one counter let a late step notice that its banner, slot or
 * cover has moved on.
 */
#include "engine/packages/ads_sdk/ad_sdk.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/core/log.h"

namespace engine::ads {
namespace {

// Error texts of the answers the SDK gives without asking the service.
constexpr const char* kNotInitialized = "SDK_NOT_INITIALIZED";
constexpr const char* kPluginNotLoaded = "PLUGIN_NOT_LOADED";
// Unlike the other texts here, this one arrives after the load delay, because Answer gives it
// rather than a check made at the call.
constexpr const char* kInvalidAdUnit = "INVALID_AD_UNIT";
constexpr const char* kNotReady = "AD_NOT_READY";
constexpr const char* kAlreadyShowing = "AD_ALREADY_SHOWING";
constexpr const char* kConsentNotRequired = "CONSENT_NOT_REQUIRED";
constexpr const char* kConsentNotReady = "CONSENT_DIALOG_NOT_READY";

// Handler ids stay unique across ResetForTests, so an id kept from an old instance can never
// remove a handler of the new one.
AdSdk::HandlerId gNextHandlerId = 1;

// The slot is a static inside the function, so it exists from the first use on, whatever the order
// in which other static objects are set up.
std::unique_ptr<AdSdk>& InstanceSlot() {
    static std::unique_ptr<AdSdk> instance;
    return instance;
}

// Puts a backslash before quotes and backslashes so that the end of the text stays visible in a
// record: say "hi" becomes "say \"hi\"". Line breaks and other characters pass through unchanged.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Gives the shortest text that reads back as the same double, independent of the locale: 0.5 gives
// 0.5. That form takes at most 24 characters, so the buffer has room to spare.
std::string Number(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// Joins without quoting: items a and b give [a, b], and an empty list gives []. MediationList
// quotes its values itself before it comes here.
std::string List(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i > 0 ? ", " : "") + items[i];
    return text + "]";
}

// A network N with the values k=v and m=w gives [N{k="v", m="w"}]; a network without values gives
// N{}.
std::string MediationList(const std::vector<MediationSetting>& settings) {
    std::vector<std::string> items;
    for (const auto& setting : settings) {
        std::string item = setting.network + "{";
        for (std::size_t i = 0; i < setting.values.size(); ++i) {
            item += (i > 0 ? ", " : "") + setting.values[i].first + "=" +
                    Quote(setting.values[i].second);
        }
        items.push_back(item + "}");
    }
    return List(items);
}

// Interstitials and rewarded videos live the same life; only the names of their events differ.
struct FullScreenEvents {
    // The tables in EventsOf fill these by position, so a change of order here must be made there
    // too. Loading and showing have separate failure fields because rewarded videos report them as
    // different events, while interstitials use one event for both.
    AdEventKind loaded, loadFailed, showFailed, expired, shown, clicked, closed;
    const char* noun;
};

// Any kind other than RewardedVideo gets the interstitial table, so callers must sort out the
// consent dialog first, as Click and EndCover do.
const FullScreenEvents& EventsOf(AdKind kind) {
    static const FullScreenEvents interstitial{
        AdEventKind::InterstitialLoaded,    AdEventKind::InterstitialFailed,
        AdEventKind::InterstitialFailed,    AdEventKind::InterstitialExpired,
        AdEventKind::InterstitialShown,     AdEventKind::InterstitialClicked,
        AdEventKind::InterstitialDismissed, "interstitial"};
    static const FullScreenEvents rewarded{
        AdEventKind::RewardedVideoLoaded,       AdEventKind::RewardedVideoFailed,
        AdEventKind::RewardedVideoFailedToPlay, AdEventKind::RewardedVideoExpired,
        AdEventKind::RewardedVideoShown,        AdEventKind::RewardedVideoClicked,
        AdEventKind::RewardedVideoClosed,       "rewarded video"};
    return kind == AdKind::RewardedVideo ? rewarded : interstitial;
}

// Picks the set of plugins_ that belongs to the kind. LoadPlugins writes and MayRequest reads
// through this same mapping, so the two must stay in step.
int PluginIndex(AdKind kind) {
    return kind == AdKind::Interstitial ? 1 : kind == AdKind::RewardedVideo ? 2 : 0;
}

}  // namespace

AdSdk& AdSdk::Instance() {
    auto& instance = InstanceSlot();
    if (!instance) instance = std::make_unique<AdSdk>();
    return *instance;
}

// Destroys the current instance along with its handlers, records and waiting steps. A reference
// obtained from Instance before this call must not be used afterwards.
void AdSdk::ResetForTests() {
    InstanceSlot() = std::make_unique<AdSdk>();
}

AdSdk::AdSdk(const AdSettings& settings) {
    Configure(settings);
}

// Reseeding restarts the fill sequence, so the same seed and the same order of requests give the
// same fills. Answers already queued keep their due time and result; settings read later, such as
// expireSeconds or the reward, take their new values.
void AdSdk::Configure(const AdSettings& settings) {
    settings_ = settings;
    random_.Seed(settings_.seed);
    // Set directly rather than through SetConsent, so configuring raises no ConsentStatusChanged
    // event.
    consent_ = settings_.consentStatus;
}

// --- recording and the event queue ---

void AdSdk::Call(std::string name, std::vector<std::string> args, std::string result) {
    // The false marks a call; Raise stores true for events in the same list, which keeps calls and
    // events in the order they happened.
    AdRecord record{false, std::move(name), std::move(args), std::move(result)};
    Log::Info("AdSDK: " + record.Text());
    records_.push_back(std::move(record));
}

// A due time in the past is lifted to now_, since Update sets the clock to each step's due time
// and would otherwise turn it back. The sequence number keeps steps with equal due times in the
// order they were queued.
void AdSdk::Schedule(double due, std::function<void()> run) {
    pending_.push_back(Pending{std::max(due, now_), nextSeq_++, std::move(run)});
}

// Handlers run from Update and not inside the call that caused the event, so a caller finishes its
// own state changes first. An event posted by a step that Update is running still goes out in that
// same Update.
void AdSdk::Post(AdEventArgs args) {
    Schedule(now_, [this, args = std::move(args)] { Raise(args); });
}

void AdSdk::Post(AdEventKind kind, const std::string& adUnitId, const std::string& error) {
    AdEventArgs args;
    args.kind = kind;
    args.adUnitId = adUnitId;
    args.error = error;
    Post(std::move(args));
}

// Writes the record before any handler runs, so a handler that looks at the records finds its own
// event there. Empty ad unit ids and errors are left out of the arguments.
void AdSdk::Raise(const AdEventArgs& args) {
    AdRecord record{true, AdEventName(args.kind), {}, {}};
    if (!args.adUnitId.empty()) record.args.push_back(args.adUnitId);
    if (!args.error.empty()) record.args.push_back(Quote(args.error));
    if (args.kind == AdEventKind::ConsentStatusChanged) {
        // Replaces the arguments gathered above, whereas the reward branch below appends to them.
        record.args = {ConsentStatusName(args.oldStatus), ConsentStatusName(args.newStatus),
                       args.canCollectPersonalInfo ? "true" : "false"};
    } else if (args.kind == AdEventKind::RewardedVideoReceivedReward) {
        record.args.push_back(Quote(args.rewardLabel));
        record.args.push_back(Number(args.rewardAmount));
    }
    Log::Info("AdSDK event: " + record.Text());
    records_.push_back(std::move(record));

    // A copy, so handlers may subscribe and unsubscribe while the event goes round.
    const std::vector<HandlerEntry> handlers = handlers_;
    // Handlers are called in order of subscription. One added during this event is missing from
    // the copy and first hears the next event; one removed during it is still in the copy, so the
    // live list is checked before each call.
    for (const auto& entry : handlers) {
        if (entry.kind && *entry.kind != args.kind) continue;
        const bool stillSubscribed =
            std::any_of(handlers_.begin(), handlers_.end(),
                        [&](const HandlerEntry& h) { return h.id == entry.id; });
        if (stillSubscribed) (*entry.handler)(args);
    }
}

// Runs everything due up to the given time, earliest first. Steps queued by a running step join
// the same pass if they are due within it, which is why the queue is searched afresh each round.
void AdSdk::Update(double unscaledNow) {
    // A handler that called Update again would run later events inside an earlier one.
    if (updating_) return;
    updating_ = true;
    // A time earlier than the last one counts as no time passing; steps already due still run.
    const double frameTime = std::max(now_, unscaledNow);
    for (;;) {
        auto next = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->due > frameTime) continue;
            // The lowest due time wins and the sequence number breaks ties, so the position in the
            // vector has no say.
            if (next == pending_.end() || it->due < next->due ||
                (it->due == next->due && it->seq < next->seq)) {
                next = it;
            }
        }
        if (next == pending_.end()) break;
        // Whatever a due step starts is timed from the moment it fell due, not from the frame
        // that noticed it, so the frame rate does not change when ads load or close.
        now_ = next->due;
        // Moved out and erased before it runs, because the step may push to pending_ and so
        // invalidate the iterator. Example: at now_ 1, Update(5) finds a fill due at 2; with
        // expireSeconds 10 the ad expires at 12, not at 15.
        auto run = std::move(next->run);
        pending_.erase(next);
        run();
    }
    // Calls made between two updates are timed from the frame, not from the last step that ran.
    now_ = frameTime;
    updating_ = false;
}

// --- subscription ---

AdSdk::HandlerId AdSdk::AddHandler(Handler handler) {
    // No kind means the handler hears every event.
    return Subscribe(std::nullopt, std::move(handler));
}

AdSdk::HandlerId AdSdk::AddHandler(AdEventKind kind, Handler handler) {
    return Subscribe(kind, std::move(handler));
}

// The function is held by shared pointer, so the copy of the list in Raise shares it: a handler
// that removes itself stays alive until its call returns, and what it keeps in its captures lasts
// from one event to the next.
AdSdk::HandlerId AdSdk::Subscribe(std::optional<AdEventKind> kind, Handler handler) {
    const HandlerId id = gNextHandlerId++;
    handlers_.push_back(HandlerEntry{id, kind, std::make_shared<Handler>(std::move(handler))});
    return id;
}

// An unknown or already removed id does nothing.
void AdSdk::RemoveHandler(HandlerId id) {
    std::erase_if(handlers_, [id](const HandlerEntry& h) { return h.id == id; });
}

// --- start-up ---

void AdSdk::InitializeSdk(const std::string& adUnitId) {
    Call("InitializeSdk", {adUnitId});
    if (started_) {
        Log::Warning("AdSDK: InitializeSdk called again; the SDK is initialised once, ignored");
        return;
    }
    // Returning before started_ is set leaves the way open for a later call with a valid id.
    if (!IsValidAdUnitId(adUnitId)) {
        Log::Warning("AdSDK: InitializeSdk(" + adUnitId +
                     "): not a valid ad unit id, the SDK stays uninitialised");
        return;
    }
    // started_ is what requests check; initialized_ follows once the delay is over. In between,
    // requests are accepted and Answer holds them back.
    started_ = true;
    initDoneAt_ = now_ + settings_.initDelay;
    // Queued before any request can be accepted, so even with a load delay of 0 this step runs
    // ahead of the first answer and SdkInitialized goes out before any loaded event.
    Schedule(initDoneAt_, [this, adUnitId] {
        initialized_ = true;
        Post(AdEventKind::SdkInitialized, adUnitId);
    });
}

// Ids add up over several calls, and repeats change nothing. This may come before or after
// InitializeSdk, as long as it comes before the request for that ad unit.
void AdSdk::LoadPlugins(AdKind kind, const char* call, const std::vector<std::string>& adUnitIds) {
    Call(call, {List(adUnitIds)});
    plugins_[PluginIndex(kind)].insert(adUnitIds.begin(), adUnitIds.end());
}

void AdSdk::LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
    LoadPlugins(AdKind::Banner, "LoadBannerPluginsForAdUnits", adUnitIds);
}

void AdSdk::LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
    LoadPlugins(AdKind::Interstitial, "LoadInterstitialPluginsForAdUnits", adUnitIds);
}

void AdSdk::LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
    LoadPlugins(AdKind::RewardedVideo, "LoadRewardedVideoPluginsForAdUnits", adUnitIds);
}

// --- loading ---

bool AdSdk::MayRequest(AdKind kind, const std::string& call, const std::string& adUnitId,
                       AdEventKind failure) {
    // On a refusal the failure event is already posted when this returns false, so callers simply
    // return. Start-up is checked first: a request that lacks both start-up and plugin reports the
    // missing start-up.
    if (!started_) {
        Log::Warning("AdSDK: " + call + "(" + adUnitId +
                     ") before InitializeSdk; the request fails");
        Post(failure, adUnitId, kNotInitialized);
        return false;
    }
    if (!plugins_[PluginIndex(kind)].contains(adUnitId)) {
        Log::Warning("AdSDK: " + call + "(" + adUnitId + ") for an ad unit whose " +
                     AdKindName(kind) + " plugin was not loaded; the request fails");
        Post(failure, adUnitId, kPluginNotLoaded);
        return false;
    }
    return true;
}

// Hands the outcome to the callback later, from Update. With start-up ending at 1.5 and a load
// delay of 1, a request made at 1.2 is answered at 2.5, and one made at 3 is answered at 4.
void AdSdk::Answer(const std::string& adUnitId,
                   std::function<void(bool, const std::string&)> then) {
    // Requests taken while the SDK is still starting wait for it.
    const double due = std::max(now_, initDoneAt_) + settings_.loadDelay;
    // Fails after the usual delay and takes no draw, so an invalid id does not shift the fills of
    // the requests after it.
    if (!IsValidAdUnitId(adUnitId)) {
        Schedule(due, [then = std::move(then)] { then(false, kInvalidAdUnit); });
        return;
    }
    // Drawn when the request is made, so the fills follow the order of the requests.
    const std::uint64_t draw = random_.NextU64();
    // The top 53 bits become a number from 0 up to but not including 1, so a rate of 1 fills each
    // request and a rate of 0 fills none. A draw of 2^63 gives exactly 0.5, which a rate of 0.5
    // does not fill.
    const bool filled = static_cast<double>(draw >> 11) * 0x1.0p-53 < settings_.fillRate;
    // The same draw picks the reason, so each request uses one draw whether it fills or not. With
    // three reasons, a draw of 2^63 leaves remainder 2 and picks the third.
    const std::string reason =
        settings_.failureReasons.empty()
            ? std::string("NO_FILL")
            : settings_.failureReasons[draw % settings_.failureReasons.size()];
    Schedule(due, [then = std::move(then), filled, reason] { then(filled, reason); });
}

void AdSdk::CreateBanner(const std::string& adUnitId, AdPosition position) {
    Call("CreateBanner", {adUnitId, AdPositionName(position)});
    // Checked before the entry is made, so a refused request leaves no banner behind.
    if (!MayRequest(AdKind::Banner, "CreateBanner", adUnitId, AdEventKind::BannerFailed)) return;
    // An existing entry keeps its shown and loaded flags; the new position applies at once, even
    // while a load is under way.
    auto [it, created] = banners_.try_emplace(adUnitId);
    it->second.position = position;
    // Creating an existing banner again refreshes it; its current ad stays up meanwhile.
    if (!it->second.loading) LoadBanner(adUnitId);
}

void AdSdk::LoadBanner(const std::string& adUnitId) {
    BannerState& banner = banners_[adUnitId];
    banner.loading = true;
    banner.ticket = ++nextTicket_;
    Answer(adUnitId,
           [this, adUnitId, ticket = banner.ticket](bool filled, const std::string& reason) {
               // Looked up again because the banner may be gone by now. If it was destroyed and
               // created again, the ticket differs: the answer for ticket 4 is dropped when the
               // banner now waits on ticket 5.
               const auto it = banners_.find(adUnitId);
               if (it == banners_.end() || it->second.ticket != ticket) return;
               it->second.loading = false;
               if (filled) {
                   it->second.loaded = true;
                   Post(AdEventKind::BannerLoaded, adUnitId);
               } else {
                   // Leaves loaded as it was, so a failed refresh does not take down an ad that
                   // had loaded earlier.
                   Post(AdEventKind::BannerFailed, adUnitId, reason);
               }
           });
}

// The pointer leads into the map and holds only until the entry is erased. Callers need no warning
// of their own for nullptr.
AdSdk::BannerState* AdSdk::FindBanner(const std::string& call, const std::string& adUnitId) {
    const auto it = banners_.find(adUnitId);
    if (it != banners_.end()) return &it->second;
    Log::Warning("AdSDK: " + call + "(" + adUnitId + "): no banner was created for this ad unit");
    return nullptr;
}

// Sets a flag and raises no event. It works before the ad has loaded; BannerAction asks for both
// flags before it counts the banner as on the screen.
void AdSdk::ShowBanner(const std::string& adUnitId, bool shown) {
    Call("ShowBanner", {adUnitId, shown ? "true" : "false"});
    if (BannerState* banner = FindBanner("ShowBanner", adUnitId)) banner->shown = shown;
}

void AdSdk::DestroyBanner(const std::string& adUnitId) {
    Call("DestroyBanner", {adUnitId});
    if (FindBanner("DestroyBanner", adUnitId)) banners_.erase(adUnitId);
}

std::map<std::string, AdSdk::Slot>& AdSdk::Slots(AdKind kind) {
    return kind == AdKind::RewardedVideo ? rewarded_ : interstitials_;
}

const std::map<std::string, AdSdk::Slot>& AdSdk::Slots(AdKind kind) const {
    return kind == AdKind::RewardedVideo ? rewarded_ : interstitials_;
}

// A slot goes from None to Loading to Ready, and back to None on a failed load, on expiry or when
// shown. A request that finds it already Loading or Ready gets no event of its own.
void AdSdk::RequestFullScreen(AdKind kind, const std::string& call, const std::string& adUnitId) {
    const FullScreenEvents& events = EventsOf(kind);
    if (!MayRequest(kind, call, adUnitId, events.loadFailed)) return;
    Slot& slot = Slots(kind)[adUnitId];
    // The game asks again at every scene start; an ad already on its way or waiting is kept.
    if (slot.state != LoadState::None) {
        Log::Info(std::string("AdSDK: ") + events.noun + " " + adUnitId + " already " +
                  (slot.state == LoadState::Loading ? "loading" : "loaded"));
        return;
    }
    slot.state = LoadState::Loading;
    slot.ticket = ++nextTicket_;
    Answer(adUnitId,
           [this, kind, adUnitId, ticket = slot.ticket](bool filled, const std::string& reason) {
               Slot& answered = Slots(kind)[adUnitId];
               if (answered.ticket != ticket) return;
               const FullScreenEvents& events = EventsOf(kind);
               if (!filled) {
                   answered.state = LoadState::None;
                   Post(events.loadFailed, adUnitId, reason);
                   return;
               }
               answered.state = LoadState::Ready;
               Post(events.loaded, adUnitId);
               // Runs even if the ad has been shown since. Example with expireSeconds 10: an ad
               // loaded at 2 is shown at 3 and the next one loads at 5; the step at 12 finds a
               // newer ticket and does nothing, and the new ad expires at 15.
               Schedule(now_ + settings_.expireSeconds, [this, kind, adUnitId, ticket] {
                   Slot& expiring = Slots(kind)[adUnitId];
                   if (expiring.ticket != ticket || expiring.state != LoadState::Ready) return;
                   expiring.state = LoadState::None;
                   Post(EventsOf(kind).expired, adUnitId);
               });
           });
}

void AdSdk::ShowFullScreen(AdKind kind, const std::string& call, const std::string& adUnitId) {
    const FullScreenEvents& events = EventsOf(kind);
    auto& slots = Slots(kind);
    const auto it = slots.find(adUnitId);
    if (it == slots.end() || it->second.state != LoadState::Ready) {
        Log::Warning("AdSDK: " + call + "(" + adUnitId + "): no " + events.noun +
                     " has loaded for this ad unit");
        Post(events.showFailed, adUnitId, kNotReady);
        return;
    }
    // Checked before the slot is touched, so the refused ad stays Ready and can be shown once the
    // screen is free.
    if (covering_) {
        Log::Warning("AdSDK: " + call + "(" + adUnitId + "): another ad is on the screen");
        Post(events.showFailed, adUnitId, kAlreadyShowing);
        return;
    }
    // Emptied as the ad goes up, so the game can request the next one while this one plays. The
    // new ticket retires the expiry step still waiting for the shown ad.
    it->second.state = LoadState::None;
    it->second.ticket = ++nextTicket_;
    StartCover(
        kind, adUnitId,
        kind == AdKind::RewardedVideo ? settings_.rewardedSeconds : settings_.interstitialSeconds);
    // Even with a length of 0 this event precedes the closing one: the end step queued by
    // StartCover may run first, but it only posts its events, and those queue behind this one.
    Post(events.shown, adUnitId);
}

void AdSdk::RequestInterstitialAd(const std::string& adUnitId, std::string_view keywords,
                                  std::string_view userDataKeywords) {
    // Keywords and user data go into the record and have no influence on the fill.
    Call("RequestInterstitialAd", {adUnitId, Quote(keywords), Quote(userDataKeywords)});
    RequestFullScreen(AdKind::Interstitial, "RequestInterstitialAd", adUnitId);
}

void AdSdk::ShowInterstitialAd(const std::string& adUnitId) {
    Call("ShowInterstitialAd", {adUnitId});
    ShowFullScreen(AdKind::Interstitial, "ShowInterstitialAd", adUnitId);
}

// Tells whether the slot is loaded, not whether a show would succeed: it stays true while another
// ad covers the screen. Looking up with find avoids creating a slot.
bool AdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    const auto it = interstitials_.find(adUnitId);
    return it != interstitials_.end() && it->second.state == LoadState::Ready;
}

void AdSdk::RequestRewardedVideo(const std::string& adUnitId,
                                 const std::vector<MediationSetting>& mediationSettings,
                                 std::string_view keywords, std::string_view userDataKeywords,
                                 double latitude, double longitude, std::string_view customerId) {
    // Everything except the ad unit id is only recorded; the load itself runs as it does for an
    // interstitial.
    Call("RequestRewardedVideo",
         {adUnitId, MediationList(mediationSettings), Quote(keywords), Quote(userDataKeywords),
          Number(latitude), Number(longitude), Quote(customerId)});
    RequestFullScreen(AdKind::RewardedVideo, "RequestRewardedVideo", adUnitId);
}

void AdSdk::ShowRewardedVideo(const std::string& adUnitId, std::string_view customData) {
    Call("ShowRewardedVideo", {adUnitId, Quote(customData)});
    ShowFullScreen(AdKind::RewardedVideo, "ShowRewardedVideo", adUnitId);
}

bool AdSdk::HasRewardedVideo(const std::string& adUnitId) const {
    const auto it = rewarded_.find(adUnitId);
    return it != rewarded_.end() && it->second.state == LoadState::Ready;
}

// --- covering the game ---

void AdSdk::StartCover(AdKind kind, const std::string& adUnitId, double seconds) {
    // Overwrites whatever is there, so callers check covering_ first.
    covering_ = CoverState{CoveringAd{kind, adUnitId, now_}, ++nextTicket_};
    // A person at the window answers the dialog themselves; it does not close on its own.
    if (kind == AdKind::ConsentDialog && consentWaitsForAnswer_) return;
    // The step stays queued when the cover ends early. The ticket stops it from closing a later ad
    // that happens to be up when it falls due.
    Schedule(now_ + seconds, [this, ticket = covering_->ticket] {
        if (covering_ && covering_->ticket == ticket) EndCover(true, std::nullopt);
    });
}

// Needs a cover in place; callers check this. Both the timer and the player's actions end here.
void AdSdk::EndCover(bool playedToEnd, std::optional<bool> consentAnswer) {
    // A copy, since the reset on the next line destroys the original. The screen is free before
    // the closing events go out, so a handler of the closed event can show another ad straight
    // away.
    const CoveringAd ad = covering_->ad;
    covering_.reset();
    if (ad.kind == AdKind::ConsentDialog) {
        // An empty answer means the dialog timed out or was dismissed, and the configured answer
        // stands in. The status change, if there is one, is queued ahead of the dismissal.
        const bool grant = consentAnswer.value_or(settings_.consentAnswerGrants);
        SetConsent(grant ? ConsentStatus::Granted : ConsentStatus::Denied);
        Post(AdEventKind::ConsentDialogDismissed);
        return;
    }
    // Only a video watched to its end earns the reward; closing it early does not.
    if (ad.kind == AdKind::RewardedVideo && playedToEnd) {
        AdEventArgs reward;
        reward.kind = AdEventKind::RewardedVideoReceivedReward;
        reward.adUnitId = ad.adUnitId;
        reward.rewardLabel = settings_.rewardLabel;
        reward.rewardAmount = settings_.rewardAmount;
        // Queued ahead of the closed event, so the game has its reward by the time it hears that
        // the video is gone.
        Post(std::move(reward));
    }
    Post(EventsOf(ad.kind).closed, ad.adUnitId);
}

std::optional<AdSdk::CoveringAd> AdSdk::Covering() const {
    if (!covering_) return std::nullopt;
    return covering_->ad;
}

void AdSdk::Dismiss() {
    Call("Dismiss", {});
    if (!covering_) {
        Log::Warning("AdSDK: Dismiss with nothing on the screen, ignored");
        return;
    }
    // Counts as not played to the end, so a rewarded video pays nothing. A consent dialog closed
    // this way takes the configured answer.
    EndCover(false, std::nullopt);
}

void AdSdk::Click() {
    Call("Click", {});
    if (!covering_ || covering_->ad.kind == AdKind::ConsentDialog) {
        Log::Warning("AdSDK: Click with no ad on the screen, ignored");
        return;
    }
    // The reference stays good through both posts because they only queue; no handler can end the
    // cover in between.
    const CoveringAd& ad = covering_->ad;
    Post(EventsOf(ad.kind).clicked, ad.adUnitId);
    // A rewarded video's click opens the advertiser's page outside the game.
    if (ad.kind == AdKind::RewardedVideo) {
        Post(AdEventKind::RewardedVideoLeavingApplication, ad.adUnitId);
    }
}

void AdSdk::AnswerConsentDialog(bool grant) {
    Call("AnswerConsentDialog", {grant ? "true" : "false"});
    if (!covering_ || covering_->ad.kind != AdKind::ConsentDialog) {
        Log::Warning("AdSDK: AnswerConsentDialog with no consent dialog on the screen, ignored");
        return;
    }
    EndCover(false, grant);
}

// Includes banners that are hidden or still loading, so the caller must look at both flags to know
// what to draw.
std::vector<AdSdk::BannerView> AdSdk::Banners() const {
    std::vector<BannerView> views;
    for (const auto& [id, banner] : banners_) {
        views.push_back(BannerView{id, banner.position, banner.shown, banner.loaded});
    }
    return views;
}

void AdSdk::BannerAction(const char* call, const std::string& adUnitId, AdEventKind event) {
    Call(call, {adUnitId});
    const BannerState* banner = FindBanner(call, adUnitId);
    if (!banner) return;
    if (!banner->shown || !banner->loaded) {
        Log::Warning(std::string("AdSDK: ") + call + "(" + adUnitId +
                     "): the banner is not on the screen, ignored");
        return;
    }
    Post(event, adUnitId);
}

void AdSdk::ClickBanner(const std::string& adUnitId) {
    BannerAction("ClickBanner", adUnitId, AdEventKind::BannerClicked);
}

void AdSdk::ExpandBanner(const std::string& adUnitId) {
    BannerAction("ExpandBanner", adUnitId, AdEventKind::BannerExpanded);
}

void AdSdk::CollapseBanner(const std::string& adUnitId) {
    BannerAction("CollapseBanner", adUnitId, AdEventKind::BannerCollapsed);
}

// --- privacy regulation and consent ---

GdprApplies AdSdk::Gdpr() const {
    // Comes ahead of the start-up check, so forcing works before InitializeSdk too.
    if (gdprForced_) return GdprApplies::Yes;
    // The SDK learns where the user is while it initialises.
    if (!started_) return GdprApplies::NotYetDetermined;
    return settings_.gdprApplies;
}

// Other code here asks Gdpr directly, which keeps its own questions out of the call records.
GdprApplies AdSdk::IsGdprApplicable() {
    const GdprApplies answer = Gdpr();
    Call("IsGdprApplicable", {}, GdprAppliesName(answer));
    return answer;
}

ConsentStatus AdSdk::CurrentConsentStatus() {
    Call("CurrentConsentStatus", {},
         std::string(ConsentStatusName(consent_)) + " (" +
             std::to_string(static_cast<int>(consent_)) + ")");
    return consent_;
}

// Setting the status it already has raises nothing. The status changes at once and the event
// follows from Update, carrying its own old and new values, so two quick changes are still
// reported as two separate steps.
void AdSdk::SetConsent(ConsentStatus status) {
    if (status == consent_) return;
    AdEventArgs args;
    args.kind = AdEventKind::ConsentStatusChanged;
    args.oldStatus = consent_;
    args.newStatus = status;
    consent_ = status;
    args.canCollectPersonalInfo = status == ConsentStatus::Granted || Gdpr() == GdprApplies::No;
    Post(std::move(args));
}

void AdSdk::LoadConsentDialog() {
    Call("LoadConsentDialog", {});
    if (!started_) {
        Log::Warning("AdSDK: LoadConsentDialog before InitializeSdk; the load fails");
        Post(AdEventKind::ConsentDialogFailed, "", kNotInitialized);
        return;
    }
    // Anything short of Yes ends here, including a configured answer of not yet determined.
    if (Gdpr() != GdprApplies::Yes) {
        Post(AdEventKind::ConsentDialogFailed, "", kConsentNotRequired);
        return;
    }
    if (consentReady_) {
        // A real SDK answers at once when the dialog is already there.
        Post(AdEventKind::ConsentDialogLoaded);
        return;
    }
    // A repeated call joins the load under way, and a single loaded event answers both.
    if (consentLoading_) return;
    consentLoading_ = true;
    Schedule(std::max(now_, initDoneAt_) + settings_.loadDelay, [this] {
        consentLoading_ = false;
        consentReady_ = true;
        Post(AdEventKind::ConsentDialogLoaded);
    });
}

void AdSdk::ShowConsentDialog() {
    Call("ShowConsentDialog", {});
    if (!consentReady_) {
        Log::Warning("AdSDK: ShowConsentDialog with no consent dialog loaded");
        Post(AdEventKind::ConsentDialogFailed, "", kConsentNotReady);
        return;
    }
    if (covering_) {
        Log::Warning("AdSDK: ShowConsentDialog while an ad is on the screen");
        Post(AdEventKind::ConsentDialogFailed, "", kAlreadyShowing);
        return;
    }
    // One load serves one showing. Cleared after the checks above, so a dialog refused because an
    // ad was up stays loaded.
    consentReady_ = false;
    StartCover(AdKind::ConsentDialog, "", settings_.consentSeconds);
    Post(AdEventKind::ConsentDialogShown);
}

void AdSdk::ForceGdprApplicable() {
    Call("ForceGdprApplicable", {});
    // Stays set through Configure, so only a new instance starts without it.
    gdprForced_ = true;
}

// Does not close a consent dialog that is on the screen; its answer is still applied when it ends
// and may change the status again.
void AdSdk::GrantConsent() {
    Call("GrantConsent", {});
    SetConsent(ConsentStatus::Granted);
}

void AdSdk::RevokeConsent() {
    Call("RevokeConsent", {});
    SetConsent(ConsentStatus::Denied);
}

// Counts calls and events alike when the name matches exactly, including calls that were refused
// or ignored.
int AdSdk::CountRecords(std::string_view name) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [&](const AdRecord& r) { return r.name == name; }));
}

}  // namespace engine::ads
