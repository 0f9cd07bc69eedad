#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sdk::analytics {

/// SHA-256 (FIPS 180-4) of `data`.
std::array<uint8_t, 32> Sha256(std::string_view data);
/// HMAC-SHA256 (RFC 2104) of `message` under `key`: how a batch proves it knows the secret
/// without sending it.
std::array<uint8_t, 32> HmacSha256(std::string_view key, std::string_view message);
/// Standard base64 with padding (RFC 4648).
std::string Base64(const uint8_t* data, size_t size);

}  // namespace sdk::analytics
