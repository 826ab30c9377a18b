#pragma once
// The running application: which platform it runs on, opening web addresses in the system
// browser, and quitting.
//
// Web addresses: only http and https addresses are opened (scheme in any case, a host after
// "://", no spaces or control characters); anything else is refused with a warning. The desktop
// opener (xdg-open) is started with an argument vector, never through a shell. Headless runs and
// tests install an opener of their own with SetUrlOpener so nothing leaves the machine.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { Desktop, Android };

class Application {
  public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static const char* PlatformName(RuntimePlatform platform);  // "desktop", "android"

    // True when the address was handed to the opener and the opener took it.
    static bool OpenURL(const std::string& url);
    // Replaces the desktop opener; an empty function puts the desktop opener back. OpenURL
    // checks the address before any opener sees it.
    static void SetUrlOpener(UrlOpener opener);
    // The address rules OpenURL applies.
    static bool IsOpenableUrl(std::string_view url);

    // Logs "Application quit" and asks the running engine to stop after this frame.
    static void Quit();
};

}  // namespace engine
