// kv-decode: the decoder process.  The viewer starts one for each file it
// has GDAL, libtiff or libjpeg read (HelperProcess, under its limits), sends
// one request on standard input, and reads one reply on standard output;
// samples go into the shared memory at descriptor 3, which the viewer maps
// once this process has ended (a streamed picture's rows while it works, a
// few bands at a time: PictureStream).  Whatever a hostile file does to the
// libraries here ends this process only.
//
// The viewer starts the next decoder ahead, while one works: GDAL and PROJ
// are made ready before the request is read, and a decoder whose viewer
// went away before sending one ends quietly.
//
// Once the request is read, the process is confined (Confinement): it may
// read the file's own folder and the system's libraries and data, and
// nothing else; it reaches no network and starts no program.  It ends with
// the viewer that started it.
//
// Exit codes: 0 with a reply, 1 with a reply that refuses, and those of
// HelperExit (OutOfMemory when any allocation failed, BadRequest).
#include <unistd.h>

#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <string>

#include "helpers/HelperProcess.h"
#include "core/Messages.h"
#include "core/WholeWrite.h"
#include "core/FileCheck.h"
#include "helpers/child/Confinement.h"
#include "helpers/child/PageFiller.h"
#include "helpers/DecodeProgress.h"
#include "helpers/DecodeProtocol.h"
#include "helpers/decode/DecodeWork.h"
#include "textures/gdal/GdalDrivers.h"
#include "textures/gdal/GdalRaster.h"
#include "textures/pictures/LibraryPictures.h"
#include "helpers/PictureStream.h"

namespace {

// GDAL's cache of raster blocks: each block is read once here, so a small
// cache costs nothing and keeps GDAL's share of the memory limit small.
const int64_t BlockCacheBytes = int64_t(64) << 20;

// The request, read to the end of standard input; false when it is longer
// than any request may be.
bool ReadRequest(std::string& text) {
    char chunk[65536];
    ssize_t n;
    while ((n = read(0, chunk, sizeof chunk)) > 0) {
        text.append(chunk, size_t(n));
        if (text.size() > DecodeReply::MaxBytes) return false;
    }
    return n == 0;
}

// The shared memory the samples go into, and what allocates its pages.
struct Samples {
    SharedMemory memory;
    PageFiller filler;
};

// Sizes the shared memory for the samples and maps it; a failure is the
// memory limit's.  For a reader that writes on one thread, its pages are
// allocated ahead of the writes; readers on several threads allocate them
// faster themselves (threads more than that wait on the memory's locks).
OwnedBytes SharedSamples(size_t bytes, bool severalWriters, void* context) {
    Samples& samples = *static_cast<Samples*>(context);
    if (!samples.memory.Resize(bytes)) _exit(HelperExit::OutOfMemory);
    MappedBytes mapping = samples.memory.Map(bytes, nullptr);
    if (mapping.Empty()) _exit(HelperExit::OutOfMemory);
    if (!severalWriters) samples.filler.Start(mapping.Data(), bytes);
    return OwnedBytes::Adopt(std::move(mapping));
}

// A streamed picture's memory, which the viewer reads as its one writer
// goes.
OwnedBytes StreamedSamples(size_t bytes, bool, void* writer) { return PictureStreamWriter::Memory(bytes, writer); }

// How far a band's read is, for the viewer that waits on it: a line on
// the error stream each time the stage or the percentage changes (about a
// hundred a read), whichever reading thread gets there.
void TellProgress(bool warping, int percent) {
    static std::mutex lock;
    static int told = -1;
    static bool toldWarping = false;
    std::lock_guard<std::mutex> hold(lock);
    // Threads finish their rows out of order: the figure only grows.
    if (warping == toldWarping && percent <= told) return;
    told = percent;
    toldWarping = warping;
    const std::string line =
        DecodeProgress::Line(warping ? DecodeProgress::Stage::Warping : DecodeProgress::Stage::Reading, percent);
    WriteWhole(2, line);
}

// The confinement for request's file; false (with the reason on the error
// stream) when the kernel refused it, and the decoder must not go on.
bool Confine(const DecodeRequest& request) {
#ifdef KV_DECODE_UNCONFINED
    // The decoder benchmark's own build, to measure what the confinement
    // costs a load.
    (void)request;
    return true;
#endif
    std::string report;
    const bool confined = Confinement::Apply(FileCheck::FoldersOf(request.path), &report);
    if (!report.empty()) std::fprintf(stderr, "kv-decode: %s\n", report.c_str());
    return confined;
}

// The refusal of a request whose file lies on a network, or that the
// confinement would not let this process read safely; empty for any other.
std::string Unsafe(const DecodeRequest& request) {
    if (FileCheck::NetworkName(request.path)) return "it is on a network: only local files are read";
    return "";
}

}  // namespace

int main() {
    if (!Confinement::EndWithParent()) return HelperExit::BadRequest;
    HelperExit::ExitOnFailedAllocation();
    GdalDrivers::LocalFilesOnly();
    GdalDrivers::BoundBlockCache(BlockCacheBytes);
    // The warm-up is kept although a decoder that waits holds 10 MiB more
    // for it (PROJ's database, GDAL's GeoTIFF state): without it the first
    // request of each decoder costs twice the read itself.  What the
    // warm-up freed goes back to the system while the decoder waits.
    GdalDrivers::WarmUp();
    malloc_trim(0);
    LibraryPictures::Install();
#ifndef KV_DECODE_UNCONFINED
    // Decoders are started ahead of need: what the confinement needs no
    // file for is done while this one waits for its request.
    Confinement::Prepare();
#endif
    std::string text, reason;
    DecodeRequest request;
    const bool read = ReadRequest(text);
    if (read && text.empty()) return HelperExit::BadRequest;
    if (!read || !DecodeRequest::Parse(text, request, &reason)) {
        std::fprintf(stderr, "kv-decode: %s\n", reason.empty() ? "the request is too long" : reason.c_str());
        return HelperExit::BadRequest;
    }
    // The memory limit bounds what the libraries make of a file; a file the
    // reader holds whole beside that (a picture's, whose pixels the reader's
    // own checks bound) is allowed on top.
    if (const uint64_t held = request.FileHeldWhole()) HelperExit::AllowMore(held);
    if (!Confine(request)) {
        std::fprintf(stderr, "kv-decode: the decoder cannot be confined\n");
        return HelperExit::Unconfined;
    }
    GdalRaster::ReportProgress(TellProgress);
    Samples shared;
    shared.memory.Adopt(HelperDescriptors::Shared);
    OwnedBytes samples;
    DecodeReply reply;
    {
        // What the readers report to the message log goes back with the
        // reply, for the viewer's log.
        Messages::Scope scope(request.path);
        const std::string unsafe = Unsafe(request);
        if (!unsafe.empty()) {
            reply.ok = false;
            reply.reason = unsafe;
        } else if (request.stream) {
            // The rows go to the viewer as they are written, no faster than
            // it takes them.
            PictureStreamWriter writer(shared.memory.Fd());
            reply = DecodeWork::Serve(request, StreamedSamples, &writer, samples, PictureStreamWriter::Rows);
        } else {
            reply = DecodeWork::Serve(request, SharedSamples, &shared, samples);
        }
        shared.filler.Finish();
        // A source that is no regular file was refused as it was opened.
        const std::string stream = Confinement::RefusedStream();
        if (!reply.ok && !stream.empty()) reply.reason = stream + " is not a regular file";
        for (const Messages::Message& m : scope.Take())
            reply.reports.push_back({m.kind == Messages::Kind::Warning, m.file, m.text});
    }
    // A library that gave up for want of memory says something else.
    if (HelperExit::AllocationFailed()) return HelperExit::OutOfMemory;
    std::fflush(stderr);
    if (!WriteWhole(1, reply.Encode())) _exit(HelperExit::Refused);
    // The reply is whole: closing the pipes tells the viewer so, which can
    // take an answer without samples without waiting for the process's end
    // (the system's clean-up of it takes milliseconds).
    close(1);
    close(2);
    // Without the libraries' exit-time clean-up, which the viewer would wait
    // for: the process ends, and the system takes everything back.
    _exit(reply.ok ? HelperExit::Done : HelperExit::Refused);
}
