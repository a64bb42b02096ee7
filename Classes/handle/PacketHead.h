// The 8-byte header that starts every packet between the client and the platform's servers.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagPacketHead {
    uint8_t cbDataKind;    // bit 0 set: the packet is scrambled
    uint8_t cbCheckCode;   // makes the 8-bit sum of the plain bytes from offset 4 on come to 0
    uint16_t wPacketSize;  // bytes on the wire, header included (little-endian)
    uint16_t wMainCmdID;
    uint16_t wSubCmdID;
};
#pragma pack(pop)
static_assert(sizeof(tagPacketHead) == 8, "the header layout is fixed by the servers");

constexpr size_t kPacketHeadSize = sizeof(tagPacketHead);
// Bounds of the packet size field; anything outside cannot be a packet.
constexpr size_t kMinPacketSize = kPacketHeadSize;
constexpr size_t kMaxPacketSize = 16384;
// The send key that the client's first packet after a reset carries after its header.
constexpr size_t kPacketKeySize = 4;

constexpr uint8_t kDataKindScrambled = 0x01;

// Reserved command: the server's heartbeat, which the client sends back with the same payload.
constexpr uint16_t MDM_KN_COMMAND = 0;
constexpr uint16_t SUB_KN_DETECT_SOCKET = 1;
