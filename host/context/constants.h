// Every value of ours that the host, the page policy and the client's link
// check share. web/src/core/appConstants.ts holds the same values; tests
// check that the two agree.
#pragma once

#include <array>
#include <string_view>

namespace sorvane {

inline constexpr std::string_view kProductName = "Sorvane";
// The web package's version (web/package.json), which the build passes in.
inline constexpr std::string_view kAppVersion = SORVANE_VERSION;
inline constexpr std::string_view kIdentifier = "app.sorvane.cafe";
inline constexpr std::string_view kPackageName = "sorvane";
inline constexpr std::string_view kWindowLabel = "overlay";

// The product's web host (update feed, transfer service) and its older host.
inline constexpr std::string_view kProductHost = "sorvane.app";
inline constexpr std::string_view kLegacyProductHost = "sorvane.cafe";
// The stream chat endpoint (secure WebSocket origin).
inline constexpr std::string_view kChatEndpoint = "wss://irc-ws.chat.twitch.tv:443";

// The five hosts external links may open.
inline constexpr std::array<std::string_view, 5> kLinkHosts = {
    "ko-fi.com",     // tip platform
    "discord.gg",    // community chat invite host
    "sorvane.app",   // product web host
    "sorvane.cafe",  // older product web host
    "store.steampowered.com",
};

// Update feed: fetched from the product host over https.
inline constexpr std::string_view kUpdateFeedPath = "/updates/linux/latest.json";
// The public half of our update signing key: the standard base64 encoding of
// a minisign public-key file (its comment line naming the key id, then the
// key line "RW..." carrying "Ed", the 8-byte key id and the Ed25519 key).
// The secret half never enters the repository.
inline constexpr std::string_view kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOTJFOTc0NjNBMTJGQ0NBQgpSV1NyekMraFkzVHBrcEJjTzNI"
    "QVI5V3NnU3Y0MnErNHVISFhMRDhqYU9hcStTOSs2VEJiSXZNVgo=";

}  // namespace sorvane
