#pragma once
// What the build fixes for the updater (CMake settings FENNICK_UPDATE_SERVER
// and FENNICK_UPDATE_PUBLIC_KEY): the maker's update server and the public key
// that installers are signed with.

#include <QString>

namespace UpdateBuildSettings {

// The update feed's path on the update server.
inline constexpr char kFeedPath[] = "/up/fennick/appcast.xml";

// The update server's address (scheme, host and optional port) as built.
QString Server();
// The feed's full address: Server() followed by kFeedPath.
QString FeedUrl();
// The base64 text of the Ed25519 public key as built; empty when none was given.
QString PublicKeyBase64();

}  // namespace UpdateBuildSettings
