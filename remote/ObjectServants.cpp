// The terrain-grid and stream servants.
#include "remote/ObjectServants.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>

#include "geodata/Gutm.h"
#include "geodata/GutmGrid.h"
#include "scene/Object.h"
#include "scene/VerticalScale.h"

namespace {
// The object classes do not take remote data yet: say so with the standard
// exception, after checking that the object still exists.
void NotYet() {
    throw CORBA::NO_IMPLEMENT(0, CORBA::COMPLETED_NO);
}
}  // namespace

GutmServant::GutmServant(Object* gutm)
    : RemoteServant(Kind::Gutm, gutm, gutm ? gutm->GetPosableState() : nullptr), target(gutm) {}

TERN_LAB::GutmExtern_ptr GutmServant::ReferenceOf(Object* gutm) {
    if (!gutm) return TERN_LAB::GutmExtern::_nil();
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
    if (fresh->AllocateArrays() != 0) return;  // its message is printed
    fresh->maxHeight = -1e8f;
    fresh->minHeight = 1e8f;
    for (int r = 0; r < rows; ++r) {
        fresh->rowFirst[size_t(r)] = grid.rowFirst[r];
        fresh->rowEnd[size_t(r)] = grid.rowEnd[r];
        for (int c = 0; c < cols; ++c) {
            float h = grid.heights[CORBA::ULong(int64_t(r) * cols + c)];
            fresh->Height(r, c) = h;
            if (h > fresh->maxHeight) fresh->maxHeight = h;
            if (h < fresh->minHeight) fresh->minHeight = h;
        }
    }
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
        g.normals.swap(fresh->normals);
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
        std::printf("Bottom  :%g\n", bottom);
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
    if (!stream) return TERN_LAB::XYZStreamBase::_nil();
    CORBA::Object_var object = RemoteServants::Instance().Activate(new XYZStreamServant(stream));
    return TERN_LAB::XYZStreamBase::_narrow(object);
}

void XYZStreamServant::Initialize(CORBA::Float resolution, const char* handler) {
    (void)resolution;
    (void)handler;
    OnTkThread([this] {
        RequireTarget();
        NotYet();
    });
}

void XYZStreamServant::InitializeWA(CORBA::Double radius) {
    (void)radius;
    OnTkThread([this] {
        RequireTarget();
        NotYet();
    });
}

void XYZStreamServant::SendPoints(const TERN_LAB::Vec3fSeq& points) {
    (void)points;
    OnTkThread([this] {
        RequireTarget();
        NotYet();
    });
}

SwathStreamServant::SwathStreamServant(Object* stream)
    : RemoteServant(Kind::SwathStream, stream, stream ? stream->GetPosableState() : nullptr), target(stream) {}

TERN_LAB::SwathStreamBase_ptr SwathStreamServant::ReferenceOf(Object* stream) {
    if (!stream) return TERN_LAB::SwathStreamBase::_nil();
    CORBA::Object_var object = RemoteServants::Instance().Activate(new SwathStreamServant(stream));
    return TERN_LAB::SwathStreamBase::_narrow(object);
}

void SwathStreamServant::Initialize(CORBA::Float resolution, const char* handler) {
    (void)resolution;
    (void)handler;
    OnTkThread([this] {
        RequireTarget();
        NotYet();
    });
}

void SwathStreamServant::SendSwath(const TERN_LAB::SwathData& swath) {
    (void)swath;
    OnTkThread([this] {
        RequireTarget();
        NotYet();
    });
}
