/*
 * Keeps the platform value and the address opener in one process-wide state, and passes web
 * addresses on to that opener. An address goes through the scheme, host and character checks
 * first; a refused one is logged in escaped form and reaches no opener. An accepted one goes to
 * the installed opener, or to xdg-open in a child process when none is set. Quitting is a request
 * to the current engine.
 */
#include "engine/services/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

struct ApplicationState {
    RuntimePlatform platform = RuntimePlatform::Desktop;
    Application::UrlOpener opener;
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A refused address may hold anything, terminal escapes included; keep the log line plain.
std::string Printable(std::string_view text) {
    std::string out;
    // Unsigned, so bytes from 0x80 up fail the upper bound instead of comparing as negative; an
    // escape byte comes out as \x1b.
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

bool DesktopOpener(const std::string& url) {
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted here.
    if (rc != 0) {
        Log::Warning("Could not start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // The opener may take a while (or wait for the browser); reap it off the main thread so it
    // leaves no zombie and the frame does not wait for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

RuntimePlatform Application::platform() {
    return State().platform;
}

void Application::SetPlatform(RuntimePlatform platform) {
    State().platform = platform;
}

const char* Application::PlatformName(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android ? "android" : "desktop";
}

bool Application::IsOpenableUrl(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    for (std::size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c == 0x7f) return false;
        // C1 control characters, as UTF-8.
        if (c == 0xc2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(url[i + 1]) <= 0x9f)
            return false;
    }
    return true;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("OpenURL refused \"" + Printable(url) +
                     "\": only http and https addresses are opened");
        return false;
    }
    const UrlOpener& opener = State().opener;
    return opener ? opener(url) : DesktopOpener(url);
}

void Application::SetUrlOpener(UrlOpener opener) {
    State().opener = std::move(opener);
}

void Application::Quit() {
    Log::Info("Application quit");
    // Without a current engine the log line is the whole effect.
    if (Engine* engine = Engine::Current()) engine->RequestQuit();
}

}  // namespace engine
