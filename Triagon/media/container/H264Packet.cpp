/*
 * Scans the packet for each three-byte start code and tests the NAL unit type, the low five bits
 * of the following byte.
 */
#include "media/container/H264Packet.h"

bool H264Packet::holdsIdrSlice(const AVPacket &packet)
{
    constexpr int idrSlice = 5;
    for (int i = 0; i + 3 < packet.size; ++i) {
        if (packet.data[i] == 0 && packet.data[i + 1] == 0 && packet.data[i + 2] == 1) {
            if ((packet.data[i + 3] & 0x1F) == idrSlice)
                return true;
            i += 2;
        }
    }
    return false;
}
