// A launcher's half of xdg-activation: asks the compositor named by
// WAYLAND_DISPLAY for an activation token and prints it, as a launcher would
// hand it to the program it starts (XDG_ACTIVATION_TOKEN). libwayland-client
// is called through its stable C interface with the two protocol objects
// written out here, as wayland-scanner would write them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
// Connects to the compositor, finds its activation global, requests a token and prints it on
// standard output, with errors on standard error and exit code 1. main queues requests and then
// makes a roundtrip, during which libwayland calls global and done; these leave their results in
// the State that main reads afterwards. Each listener must therefore be added before the roundtrip
// that delivers its events. The tables describe the requests and events to the library, and a
// request's place in its table is its opcode.
struct wl_display;
struct wl_proxy;
struct wl_message {
    const char *name;
    const char *signature;
    const struct wl_interface **types;
};
// Must match libwayland's own layout field for field, as the library reads these tables through
// pointers.
struct wl_interface {
    const char *name;
    int version;
    int method_count;
    const struct wl_message *methods;
    int event_count;
    const struct wl_message *events;
};
extern const struct wl_interface wl_registry_interface;
wl_display *wl_display_connect(const char *name);
void wl_display_disconnect(wl_display *display);
int wl_display_roundtrip(wl_display *display);
wl_proxy *wl_proxy_marshal_constructor(wl_proxy *proxy, std::uint32_t opcode, const wl_interface *interface, ...);
wl_proxy *wl_proxy_marshal_constructor_versioned(wl_proxy *proxy, std::uint32_t opcode, const wl_interface *interface,
                                                 std::uint32_t version, ...);
void wl_proxy_marshal(wl_proxy *proxy, std::uint32_t opcode, ...);
void wl_proxy_destroy(wl_proxy *proxy);
int wl_proxy_add_listener(wl_proxy *proxy, void (**implementation)(void), void *data);
}

namespace {

// The library looks up one entry per argument, and the longest signatures that use this, "uo" and
// "so", have two.
const wl_interface *kNoTypes[2] = {nullptr, nullptr};
// Declared ahead because the type table below needs its address before it can be defined.
extern const wl_interface kTokenInterface;
const wl_interface *kTokenTypes[1] = {&kTokenInterface};

// The order is the protocol's: commit is entry 3 and destroy entry 4, matching the opcodes below.
// Unused requests keep their places so that the later ones do not shift.
const wl_message kTokenRequests[] = {
    {"set_serial", "uo", kNoTypes}, {"set_app_id", "s", kNoTypes}, {"set_surface", "o", kNoTypes},
    {"commit", "", kNoTypes},       {"destroy", "", kNoTypes},
};
const wl_message kTokenEvents[] = {{"done", "s", kNoTypes}};
const wl_interface kTokenInterface = {"xdg_activation_token_v1", 1, 5, kTokenRequests, 1, kTokenEvents};

const wl_message kActivationRequests[] = {
    {"destroy", "", kNoTypes}, {"get_activation_token", "n", kTokenTypes}, {"activate", "so", kNoTypes}};
const wl_interface kActivationInterface = {"xdg_activation_v1", 1, 3, kActivationRequests, 0, nullptr};

constexpr std::uint32_t kRegistryBind = 0;
constexpr std::uint32_t kDisplayGetRegistry = 1;
constexpr std::uint32_t kGetActivationToken = 1;
constexpr std::uint32_t kTokenCommit = 3;
constexpr std::uint32_t kTokenDestroy = 4;
constexpr std::uint32_t kActivationDestroy = 0;

struct State {
    wl_proxy *registry = nullptr;
    wl_proxy *activation = nullptr;
    std::string token;
};

void global(void *data, wl_proxy *registry, std::uint32_t name, const char *interface, std::uint32_t)
{
    auto *state = static_cast<State *>(data);
    // Called once per global offered, so the others are passed over. The bind sends the global's
    // number, the interface name and version 1; the closing null holds the place of the new
    // object's id.
    if (std::strcmp(interface, kActivationInterface.name) == 0)
        state->activation = wl_proxy_marshal_constructor_versioned(registry, kRegistryBind, &kActivationInterface, 1,
                                                                   name, kActivationInterface.name, 1, nullptr);
}

// Does nothing but must exist, since the library calls the listener entry at the event's opcode.
void globalRemove(void *, wl_proxy *, std::uint32_t) {}

void done(void *data, wl_proxy *, const char *token)
{
    // Copies the text, which belongs to the library and does not outlast the event.
    static_cast<State *>(data)->token = token;
}

}

int main()
{
    // Null makes the library take the name from the environment.
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("activationtoken: no Wayland display\n", stderr);
        return 1;
    }
    State state;
    state.registry = wl_proxy_marshal_constructor(reinterpret_cast<wl_proxy *>(display), kDisplayGetRegistry,
                                                  &wl_registry_interface, nullptr);
    // In event order, global then global_remove. The library keeps the pointer rather than a copy,
    // so the array must live as long as events can arrive.
    void (*registryListener[])(void) = {reinterpret_cast<void (*)(void)>(&global),
                                        reinterpret_cast<void (*)(void)>(&globalRemove)};
    wl_proxy_add_listener(state.registry, registryListener, &state);
    // Returns once the compositor has answered, after the globals were announced; before this,
    // activation is null.
    wl_display_roundtrip(display);
    if (state.activation == nullptr) {
        std::fputs("activationtoken: the compositor offers no xdg_activation_v1\n", stderr);
        return 1;
    }
    wl_proxy *token = wl_proxy_marshal_constructor(state.activation, kGetActivationToken, &kTokenInterface, nullptr);
    void (*tokenListener[])(void) = {reinterpret_cast<void (*)(void)>(&done)};
    wl_proxy_add_listener(token, tokenListener, &state);
    wl_proxy_marshal(token, kTokenCommit);
    wl_display_roundtrip(display);
    // The token stays valid after the launcher is gone.
    wl_proxy_marshal(token, kTokenDestroy);
    // Frees the client's half; the request before it tells the compositor to drop its own.
    wl_proxy_destroy(token);
    wl_proxy_marshal(state.activation, kActivationDestroy);
    wl_proxy_destroy(state.activation);
    wl_proxy_destroy(state.registry);
    // Makes sure the queued destroy requests are sent before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    if (state.token.empty()) {
        std::fputs("activationtoken: no token came\n", stderr);
        return 1;
    }
    std::printf("%s\n", state.token.c_str());
    return 0;
}
