#include "context/context.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "context/constants.h"

namespace sorvane {

namespace {

constexpr std::array<CommandGrant, 2> kDefaultGrants = {{
    {kListenCommand, kWindowLabel, true},
    {kUnlistenCommand, kWindowLabel, true},
}};

std::string secure_origin(std::string_view host) { return "https://" + std::string(host); }

}  // namespace

const Capability& default_capability() {
  static const Capability capability{"default", kDefaultGrants};
  return capability;
}

std::string content_security_policy() {
  // The pages live under sorvane://localhost, so 'self' is that origin. The
  // page reaches the host through a WebKit script message handler, which is
  // no network request: the policy needs no IPC scheme or loopback origin
  // for it. data: and blob: URLs carry fonts, images, sounds and the
  // graphics library's decoding worker; the chat endpoint and the product
  // host (update feed, café transfers) are the only remote origins.
  const std::string connect =
      "connect-src 'self' data: blob: " + std::string(kChatEndpoint) + " " + secure_origin(kProductHost);
  const std::array<std::string, 7> directives = {
      "default-src 'self'",
      connect,
      "media-src 'self' data: blob:",
      "img-src 'self' data: blob:",
      "style-src 'self' 'unsafe-inline'",
      "worker-src 'self' blob:",
      "font-src 'self' data:",
  };
  std::string policy;
  for (const auto& d : directives) {
    if (!policy.empty()) policy += "; ";
    policy += d;
  }
  return policy;
}

AppContext generated_context(const AssetTable& assets) {
  AppContext c;
  c.product_name = std::string(kProductName);
  c.version = std::string(kAppVersion);
  c.identifier = std::string(kIdentifier);
  c.package = PackageInfo{std::string(kProductName), std::string(kAppVersion), "", "", std::string(kPackageName)};

  c.window.label = std::string(kWindowLabel);
  c.window.page = "overlay.html";
  c.window.title = std::string(kProductName);
  c.window.width = 864;
  c.window.height = 144;
  c.window.transparent = true;
  c.window.decorations = false;
  c.window.visible = false;
  c.window.focus = false;
  c.window.resizable = false;
  c.window.skip_taskbar = true;
  c.window.maximizable = false;
  c.window.minimizable = false;
  c.window.closable = true;
  c.window.shadow = false;
  c.window.always_on_top = false;
  c.window.centered = false;

  c.csp = content_security_policy();
  c.updater = UpdaterSettings{
      {secure_origin(kProductHost) + std::string(kUpdateFeedPath)}, std::string(kUpdaterPublicKey), "passive"};
  c.capability = default_capability();
  c.assets = &assets;
  c.icons = app_icons();
  return c;
}

// ---- Serving ----

namespace {

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string content_type_for(std::string_view path, std::string_view body) {
  if (ends_with(path, ".html")) return "text/html; charset=utf-8";
  if (ends_with(path, ".js") || ends_with(path, ".mjs")) return "text/javascript";
  if (ends_with(path, ".css")) return "text/css";
  if (ends_with(path, ".json")) return "application/json";
  if (ends_with(path, ".svg")) return "image/svg+xml";
  // Fonts and images are recognised by what they hold, whatever their name.
  if (body.starts_with("wOF2")) return "font/woff2";
  if (body.starts_with("OTTO")) return "font/otf";
  if (body.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  return "application/octet-stream";
}

std::string fresh_nonce() {
  static const bool ready = sodium_init() >= 0;
  (void)ready;  // randombytes works before init too; init only picks the best source once
  uint64_t n = 0;
  randombytes_buf(&n, sizeof n);
  return std::to_string(n);
}

// Replaces every placeholder with its own nonce; returns the nonces used.
std::vector<std::string> stamp_nonces(std::string& page) {
  std::vector<std::string> nonces;
  size_t at = 0;
  while ((at = page.find(kStyleNoncePlaceholder, at)) != std::string::npos) {
    std::string nonce = fresh_nonce();
    page.replace(at, kStyleNoncePlaceholder.size(), nonce);
    at += nonce.size();
    nonces.push_back(std::move(nonce));
  }
  return nonces;
}

// Adds sources to a directive of the policy, creating it at the end when the
// policy lacks it.
void add_sources(std::string& policy, std::string_view directive, const std::vector<std::string>& sources) {
  if (sources.empty()) return;
  std::string extra;
  for (const auto& s : sources) extra += " " + s;
  size_t start = 0;
  while (start <= policy.size()) {
    size_t end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    std::string_view d(policy.data() + start, end - start);
    if (d == directive || d.starts_with(std::string(directive) + " ")) {
      policy.insert(end, extra);
      return;
    }
    start = end + 2;
  }
  if (!policy.empty()) policy += "; ";
  policy += std::string(directive) + extra;
}

std::string page_policy(const AppContext& context, std::string_view page, const std::vector<std::string>& nonces) {
  std::string policy = context.csp;
  std::vector<std::string> styles;
  styles.reserve(nonces.size());
  for (const auto& n : nonces) styles.push_back("'nonce-" + n + "'");
  add_sources(policy, "style-src", styles);
  // 'self' first: module files and import() chunks carry no integrity
  // attribute, so hashes alone would block the client's own scripts.
  std::vector<std::string> scripts{"'self'"};
  for (auto h : context.assets->page_script_hashes(page)) scripts.emplace_back(h);
  add_sources(policy, "script-src", scripts);
  return policy;
}

std::string absolute(std::string_view path) {
  if (path.starts_with("/")) return std::string(path);
  return "/" + std::string(path);
}

}  // namespace

std::optional<AssetResponse> serve_asset(const AppContext& context, std::string_view path) {
  if (!context.assets) return std::nullopt;
  const AssetTable& table = *context.assets;

  std::string asked(path);
  if (asked.ends_with("/")) asked.pop_back();
  if (asked.empty()) asked = "index.html";
  asked = absolute(asked);

  const std::array<std::string, 4> candidates = {asked, asked + ".html", asked + "/index.html", "/index.html"};
  for (const auto& name : candidates) {
    std::optional<std::string> body = table.lookup_asset(name);
    if (!body) continue;
    AssetResponse response;
    response.content_type = content_type_for(name, *body);
    if (ends_with(name, ".html")) {
      std::vector<std::string> nonces = stamp_nonces(*body);
      response.headers.emplace_back("Content-Security-Policy", page_policy(context, name, nonces));
    }
    response.body = std::move(*body);
    return response;
  }
  return std::nullopt;
}

// ---- Grant ----

Status check_plugin_command(const Capability& capability, std::string_view command, std::string_view window_label,
                            bool local_origin) {
  bool named = false;
  for (const CommandGrant& g : capability.grants) {
    if (g.command != command) continue;
    named = true;
    if (g.window == window_label && (local_origin || !g.local_only)) return {};
  }
  std::string text = std::string(command) + " not allowed";
  if (!named) return fail(text);
  if (!local_origin) return fail(text + " from a remote page");
  return fail(text + " on window \"" + std::string(window_label) + "\"");
}

Status check_plugin_command(std::string_view command, std::string_view window_label, bool local_origin) {
  return check_plugin_command(default_capability(), command, window_label, local_origin);
}

ShellGrant shell_grant(const Capability& capability) {
  return [&capability](std::string_view command, std::string_view window_label, bool local_origin) {
    return check_plugin_command(capability, command, window_label, local_origin);
  };
}

}  // namespace sorvane
