#pragma once

// The FFmpeg libraries as a reference decoder inside the benchmark's process: a file held in memory is
// opened through a reading context over its bytes (no file system, no process start) and every frame
// of one of its streams is decoded; raw codec blocks go to the decoder directly. Both return an empty
// string when everything decoded, otherwise why not.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

namespace LibavDetail {

struct FreeCodec {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FreePacket {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct FreeBuffer {
    void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
};
struct CloseInput {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct FreeReader {
    void operator()(AVIOContext* reader) const {
        av_freep(&reader->buffer);
        avio_context_free(&reader);
    }
};
using Codec = std::unique_ptr<AVCodecContext, FreeCodec>;
using Packet = std::unique_ptr<AVPacket, FreePacket>;
using Frame = std::unique_ptr<AVFrame, FreeFrame>;

inline std::string message(const char* what, int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return std::string(what) + ": " + text;
}

// The bytes of a file as the demuxer reads them.
struct MemoryFile {
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;

    static int read(void* opaque, uint8_t* buffer, int capacity) {
        MemoryFile& file = *static_cast<MemoryFile*>(opaque);
        const size_t count = std::min(size_t(capacity), file.size - file.position);
        if (count == 0)
            return AVERROR_EOF;
        std::memcpy(buffer, file.bytes + file.position, count);
        file.position += count;
        return int(count);
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        MemoryFile& file = *static_cast<MemoryFile*>(opaque);
        if (whence & AVSEEK_SIZE)
            return int64_t(file.size);
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = int64_t(file.position);
            break;
        case SEEK_END:
            base = int64_t(file.size);
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < -base || base + offset > int64_t(file.size))
            return AVERROR(EINVAL);
        file.position = size_t(base + offset);
        return int64_t(file.position);
    }
};

// Sends one packet (or the end of the stream, for nullptr) and takes every frame it gives.
inline std::string decodePacket(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame,
                                size_t& frames) {
    if (const int sent = avcodec_send_packet(codec, packet); sent < 0)
        return message("the decoder refuses a packet", sent);
    for (;;) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return {};
        if (received < 0)
            return message("a frame does not decode", received);
        ++frames;
        av_frame_unref(frame);
    }
}

inline std::string openCodec(Codec& codec, const AVCodec* decoder) {
    // One thread, as our decoders run on one.
    codec->thread_count = 1;
    if (const int opened = avcodec_open2(codec.get(), decoder, nullptr); opened < 0)
        return message("the decoder does not open", opened);
    return {};
}

} // namespace LibavDetail

// Decodes every frame of the first stream of `type` in the file `bytes` of the container `format`
// (a demuxer's short name); `frames` receives the count.
inline std::string libavDecodeFile(const std::vector<uint8_t>& bytes, const char* format, AVMediaType type,
                                   size_t& frames) {
    using namespace LibavDetail;
    av_log_set_level(AV_LOG_ERROR);
    frames = 0;
    MemoryFile file{bytes.data(), bytes.size()};
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    if (!buffer)
        return "no memory";
    std::unique_ptr<AVIOContext, FreeReader> reader(
        avio_alloc_context(buffer, kBufferSize, 0, &file, &MemoryFile::read, nullptr, &MemoryFile::seek));
    if (!reader) {
        av_free(buffer);
        return "no reading context";
    }
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        return "no format context";
    opened->pb = reader.get();
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context when it fails.
    if (const int status = avformat_open_input(&opened, nullptr, av_find_input_format(format), nullptr);
        status < 0)
        return message("the file does not open", status);
    const std::unique_ptr<AVFormatContext, CloseInput> input(opened);
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(input.get(), type, -1, -1, &decoder, 0);
    if (stream < 0)
        return message("no stream to decode", stream);
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != stream)
            input->streams[i]->discard = AVDISCARD_ALL;
    Codec codec(avcodec_alloc_context3(decoder));
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    if (!codec || !packet || !frame)
        return "no memory";
    if (const int copied = avcodec_parameters_to_context(codec.get(), input->streams[stream]->codecpar);
        copied < 0)
        return message("the stream's parameters do not apply", copied);
    if (std::string error = openCodec(codec, decoder); !error.empty())
        return error;
    for (;;) {
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            return message("the file does not read", read);
        std::string error;
        if (packet->stream_index == stream)
            error = decodePacket(codec.get(), packet.get(), frame.get(), frames);
        av_packet_unref(packet.get());
        if (!error.empty())
            return error;
    }
    return decodePacket(codec.get(), nullptr, frame.get(), frames);
}

// Decodes `bytes` as consecutive IMA ADPCM blocks of a WAV file (`blockSize` bytes each, `channels`
// channels at `sampleRate`) straight through the codec, one packet per block; `samples` receives the
// count of samples decoded (all channels). `bytes` must be followed by AV_INPUT_BUFFER_PADDING_SIZE
// readable bytes, as the decoder may read that far past a packet.
inline std::string libavDecodeImaAdpcmBlocks(const uint8_t* bytes, size_t size, int channels, int sampleRate,
                                             int blockSize, size_t& samples) {
    using namespace LibavDetail;
    av_log_set_level(AV_LOG_ERROR);
    samples = 0;
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    if (!decoder)
        return "no IMA ADPCM decoder";
    Codec codec(avcodec_alloc_context3(decoder));
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    if (!codec || !packet || !frame)
        return "no memory";
    codec->sample_rate = sampleRate;
    av_channel_layout_default(&codec->ch_layout, channels);
    codec->block_align = blockSize;
    codec->bits_per_coded_sample = 4;
    if (std::string error = openCodec(codec, decoder); !error.empty())
        return error;
    // The packets are references into the caller's bytes, so the decoder reads the blocks where they
    // lie instead of copying each one, as it would a packet that owns no buffer.
    const std::unique_ptr<AVBufferRef, FreeBuffer> whole(av_buffer_create(
        const_cast<uint8_t*>(bytes), size + AV_INPUT_BUFFER_PADDING_SIZE, [](void*, uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY));
    if (!whole)
        return "no memory";
    for (size_t offset = 0; offset + size_t(blockSize) <= size; offset += size_t(blockSize)) {
        packet->buf = av_buffer_ref(whole.get());
        if (!packet->buf)
            return "no memory";
        packet->data = const_cast<uint8_t*>(bytes + offset);
        packet->size = blockSize;
        const int sent = avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0)
            return message("the decoder refuses a block", sent);
        for (int received; (received = avcodec_receive_frame(codec.get(), frame.get())) != AVERROR(EAGAIN);) {
            if (received < 0)
                return message("a block does not decode", received);
            samples += size_t(frame->nb_samples) * size_t(channels);
            av_frame_unref(frame.get());
        }
    }
    return {};
}

} // namespace Bench
