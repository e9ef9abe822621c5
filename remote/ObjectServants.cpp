// The terrain-grid and stream servants.
#include "remote/ObjectServants.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/CoordinateText.h"
#include "geodata/Gutm.h"
#include "geodata/GutmGrid.h"
#include "scene/Object.h"
#include "scene/VerticalScale.h"
#include "soundings/SwathStream.h"
#include "soundings/XYZStream.h"

namespace {
// The served object as its class; a target of another class (which the
// scene's Create operations never make) is refused.
template <class T>
T* Stream(Object* target) {
    T* stream = dynamic_cast<T*>(target);
    if (!stream) throw CORBA::BAD_OPERATION(0, CORBA::COMPLETED_NO);
    return stream;
}

// The received soundings, copied so the Tk thread owns what it reads.
std::shared_ptr<std::vector<float>> CopySoundings(const TERN_LAB::Vec3fSeq& points) {
    auto copy = std::make_shared<std::vector<float>>();
    copy->reserve(size_t(points.length()) * 3);
    for (CORBA::ULong i = 0; i < points.length(); ++i)
        for (int k = 0; k < 3; ++k) copy->push_back(points[i][k]);
    return copy;
}

const float (*AsTriples(const std::vector<float>& v))[3] {
    return reinterpret_cast<const float(*)[3]>(v.data());
}
}  // namespace

GutmServant::GutmServant(Object* gutm)
    : RemoteServant(Kind::Gutm, gutm, gutm ? gutm->GetPosableState() : nullptr), target(gutm) {}

TERN_LAB::GutmExtern_ptr GutmServant::ReferenceOf(Object* gutm) {
    // Without a pose state nothing would tell us when the object dies.
    if (!gutm || !gutm->GetPosableState()) return TERN_LAB::GutmExtern::_nil();
    CORBA::Object_var object = RemoteServants::Instance().Activate(new GutmServant(gutm));
    return TERN_LAB::GutmExtern::_narrow(object);
}

// The remote fill.  The received grid is checked and copied into new
// arrays on the worker; the Tk thread then swaps them into the object whole,
// between two draws, and computes the normals.
void GutmServant::CreateGutm(const TERN_LAB::GutmData& grid) {
    std::cerr << "Gutm's CreateGutm method\n"
              << "Gutm::CreateGutm - maxx: " << grid.maxx << " maxy: " << grid.maxy << "\n"
              << "Gutm::CreateGutm - cellsize: " << grid.cellsize << "\n";
    const int cols = grid.maxx, rows = grid.maxy;
    const int64_t nodes = int64_t(cols) * rows;
    // Elements beyond what was received are a marshalling error.
    if (int64_t(grid.heights.length()) < nodes || int64_t(grid.rowFirst.length()) < rows ||
        int64_t(grid.rowEnd.length()) < rows)
        throw CORBA::MARSHAL(0, CORBA::COMPLETED_NO);
    if (cols == 0 || rows == 0) {
        std::cerr << "Gutm::CreateGutm - a grid needs at least one column and one row\n";
        throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
    }
    // Nothing draws a grid without a positive cell size, and an origin that
    // is not finite places it nowhere.
    if (!(grid.cellsize > 0.0f) || !std::isfinite(grid.cellsize) || !std::isfinite(grid.origin[0]) ||
        !std::isfinite(grid.origin[1]) || !std::isfinite(grid.origin[2])) {
        std::cerr << "Gutm::CreateGutm - the cell size must be positive and the origin finite\n";
        throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
    }
    for (int r = 0; r < rows; ++r) {
        if (grid.rowFirst[r] > grid.rowEnd[r] || grid.rowEnd[r] > cols) {
            std::cerr << "Gutm::CreateGutm - row " << r << " range " << grid.rowFirst[r] << " to "
                      << grid.rowEnd[r] << " lies outside the " << cols << " columns\n";
            throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
        }
    }
    auto fresh = std::make_shared<GutmGrid>();
    fresh->cols = cols;
    fresh->rows = rows;
    fresh->cellSize = grid.cellsize;
    // Its message is printed; the client hears that the grid was not taken.
    if (fresh->AllocateArrays() != 0) throw CORBA::NO_MEMORY(0, CORBA::COMPLETED_NO);
    fresh->maxHeight = -1e8f;
    fresh->minHeight = 1e8f;
    GutmGrid::HeightTally tally;
    for (int r = 0; r < rows; ++r) {
        fresh->rowFirst[size_t(r)] = grid.rowFirst[r];
        fresh->rowEnd[size_t(r)] = grid.rowEnd[r];
        for (int c = 0; c < cols; ++c)
            fresh->StoreHeight(r, c, grid.heights[CORBA::ULong(int64_t(r) * cols + c)], tally);
    }
    // Non-finite heights become holes; a grid of nothing else is refused.
    if (fresh->FinishHeights(tally, "the remote grid") != 0) throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
    const double origin[3] = {grid.origin[0], grid.origin[1], grid.origin[2]};
    OnTkThread([this, fresh, origin] {
        RequireTarget();
        Gutm* gutm = dynamic_cast<Gutm*>(target);
        if (!gutm) throw CORBA::BAD_OPERATION(0, CORBA::COMPLETED_NO);
        GutmGrid& g = gutm->Grid();
        g.cols = fresh->cols;
        g.rows = fresh->rows;
        g.cellSize = fresh->cellSize;
        g.heights.swap(fresh->heights);
        g.rowFirst.swap(fresh->rowFirst);
        g.rowEnd.swap(fresh->rowEnd);
        if (g.useAlternateData)
            g.data.assign(g.heights.size(), 0.0f);  // keeps the colouring data the grid's size
        else
            g.data.clear();
        g.maxHeight = fresh->maxHeight;
        g.minHeight = fresh->minHeight;
        gutm->SetGeoRef(origin);
        const double bounds[6] = {origin[1] + g.rows * double(g.cellSize), origin[1],
                                  origin[0] + g.cols * double(g.cellSize), origin[0],
                                  g.maxHeight, origin[2]};
        gutm->SetLocalBounds(bounds);
        std::cerr << "Loaded dem array\n";
        const double bottom = g.minHeight > 0.0f ? g.minHeight : 0.0;
        std::printf("Bottom  :%s\n", CoordinateText(bottom).c_str());
        std::printf("Calculating normals...");
        std::fflush(stdout);
        gutm->ComputeNormals(VerticalScale);
        std::printf("Done.\n");
        std::fflush(stdout);
        gutm->RestartDraw();
    });
}

XYZStreamServant::XYZStreamServant(Object* stream)
    : RemoteServant(Kind::XYZStream, stream, stream ? stream->GetPosableState() : nullptr), target(stream) {}

TERN_LAB::XYZStreamBase_ptr XYZStreamServant::ReferenceOf(Object* stream) {
    // Without a pose state nothing would tell us when the object dies.
    if (!stream || !stream->GetPosableState()) return TERN_LAB::XYZStreamBase::_nil();
    CORBA::Object_var object = RemoteServants::Instance().Activate(new XYZStreamServant(stream));
    return TERN_LAB::XYZStreamBase::_narrow(object);
}

void XYZStreamServant::Initialize(CORBA::Float resolution, const char* handler) {
    const std::string name = RemoteServants::CheckName("XYZStream Initialize", handler);
    float res = resolution;
    OnTkThread([this, name, res] {
        RequireTarget();
        Stream<XYZStream>(target)->Initialize(res, name.c_str());
    });
}

void XYZStreamServant::InitializeWA(CORBA::Double radius) {
    double r = radius;
    OnTkThread([this, r] {
        RequireTarget();
        Stream<XYZStream>(target)->InitializeWA(r);
    });
}

void XYZStreamServant::SendPoints(const TERN_LAB::Vec3fSeq& points) {
    RemoteServants::Instance().CheckBatch("XYZStream SendPoints", points.length());
    auto copy = CopySoundings(points);
    OnTkThread([this, copy] {
        RequireTarget();
        Stream<XYZStream>(target)->SendPoints(AsTriples(*copy), copy->size() / 3);
    });
}

SwathStreamServant::SwathStreamServant(Object* stream)
    : RemoteServant(Kind::SwathStream, stream, stream ? stream->GetPosableState() : nullptr), target(stream) {}

TERN_LAB::SwathStreamBase_ptr SwathStreamServant::ReferenceOf(Object* stream) {
    // Without a pose state nothing would tell us when the object dies.
    if (!stream || !stream->GetPosableState()) return TERN_LAB::SwathStreamBase::_nil();
    CORBA::Object_var object = RemoteServants::Instance().Activate(new SwathStreamServant(stream));
    return TERN_LAB::SwathStreamBase::_narrow(object);
}

void SwathStreamServant::Initialize(CORBA::Float resolution, const char* handler) {
    const std::string name = RemoteServants::CheckName("SwathStream Initialize", handler);
    float res = resolution;
    OnTkThread([this, name, res] {
        RequireTarget();
        Stream<SwathStream>(target)->Initialize(res, name.c_str());
    });
}

// The stream itself checks count against the soundings that came and
// reports a short swath.  A swath is queued for the Tk thread without
// waiting for it: a client replaying a survey sends swaths far faster than
// the scene is drawn, and each call waiting for the next drawing pass would
// hold it to one swath a frame.
void SwathStreamServant::SendSwath(const TERN_LAB::SwathData& swath) {
    RemoteServants::Instance().CheckBatch("SwathStream SendSwath", swath.soundings.length());
    auto copy = CopySoundings(swath.soundings);
    const int count = swath.count;
    const float e = swath.easting, n = swath.northing, roll = swath.roll, pitch = swath.pitch,
                heading = swath.heading, heave = swath.heave;
    PostOnTkThread([this, copy, count, e, n, roll, pitch, heading, heave] {
        Stream<SwathStream>(target)->SendSwath(AsTriples(*copy), copy->size() / 3, count, e, n, roll, pitch,
                                               heading, heave);
    }, copy->size() * sizeof(float));
}
