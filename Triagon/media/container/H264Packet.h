#pragma once

extern "C" {
#include <libavcodec/packet.h>
}

// What an H.264 packet in Annex B form (start codes, as MPEG-TS and AVI
// carry it) holds, read from its bytes.
namespace H264Packet {

// Whether it holds a slice of an IDR picture (NAL unit type 5): a picture
// that nothing after it refers past, unlike another keyframe.
bool holdsIdrSlice(const AVPacket &packet);

} // namespace H264Packet
