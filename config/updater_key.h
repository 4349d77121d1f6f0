#pragma once
// The public half of the update-signing key pair (a minisign public-key file,
// Base64). The private half is kept by the release owner, never in the repository.
#include <string_view>

namespace zsw::config {

inline constexpr std::string_view kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNzQyMDBBREI4MjYwQjRFRgpSV1R2dEdDQzJ3b2dkQUxTbDZpMEgwcVVFdXBFRWkva0pmTysvZU80UlI2SlZlRHRCUDBHeExVTAo=";

}  // namespace zsw::config
