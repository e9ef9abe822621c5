// grid_soundings HANDLER FILE CELL: grids the soundings of a binary file of
// doubles (x, y, z) into the sounding quadtree with one record class ("s",
// "sa", "min" or "swa"), brings values and normals up to date and prints
// the seconds it took.  bench_soundings starts it as a whole process, as it
// starts GMT's modules, so it links only what gridding uses.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "soundings/ZEB_Data.h"
#include "soundings/ZEB_QuadTree.h"

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A record class's gridding of the soundings in a file of doubles (x, y, z),
// mapped and read in order; prints the seconds it took.  The child of
// the benchmark: the tree is not freed, the process ends.
int GridFile(const std::string& handler, const std::string& file, double cell)
{
    const double t0 = Now();
    const int fd = open(file.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) return 1;
    const size_t bytes = size_t(st.st_size);
    void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return 1;
    madvise(mapped, bytes, MADV_SEQUENTIAL);
    const double* values = static_cast<const double*>(mapped);
    const size_t count = bytes / (3 * sizeof(double));
    auto* tree = new ZEB_QuadTree(cell);
    const double radius = cell;  // the streams' default radius
    // The record class is chosen once, not for every sounding.
    // The pages read are let go slice by slice, so the file never stands
    // in this process's memory whole.  A mapping reads the file faster than
    // read() into a buffer, which copies every byte once more.
    const size_t slice = size_t(1) << 15;  // soundings, 768 KiB
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    auto grid = [&](auto insert) {
        size_t released = 0;  // bytes from the start let go
        for (size_t first = 0; first < count; first += slice) {
            const size_t end = std::min(count, first + slice);
            for (size_t i = first; i < end; ++i) {
                // As the streams grid a batch: the sounding some way ahead is foreseen.
                if (const size_t ahead = i + ZEB_QuadTree::ForeseeAhead; ahead < count)
                    tree->Foresee(float(values[3 * ahead]), float(values[3 * ahead + 1]));
                insert(float(values[3 * i]), float(values[3 * i + 1]), float(values[3 * i + 2]));
            }
            const size_t done = (end * 3 * sizeof(double)) / page * page;
            madvise(static_cast<char*>(mapped) + released, done - released, MADV_DONTNEED);
            released = done;
        }
    };
    if (handler == "s") {
        grid([&](float x, float y, float z) {
            TERN_LAB::XYZPoint r(x, y, z);
            tree->Insert(&r, x, y);
        });
    } else if (handler == "sa") {
        grid([&](float x, float y, float z) {
            XYZPointAvg r(x, y, z);
            tree->Insert(&r, x, y);
        });
    } else if (handler == "min") {
        grid([&](float x, float y, float z) {
            XYZPointMin r(x, y, z);
            tree->Insert(&r, x, y);
        });
    } else {
        grid([&](float x, float y, float z) {
            XYZPointWA r(x, y, z, radius);
            tree->InsertArea(&r, x - radius, y - radius, x + radius, y + radius);
        });
    }
    munmap(mapped, bytes);
    tree->UpdateValues();  // values and normals ready to draw
    std::printf("%.6f\n", Now() - t0);
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: grid_soundings HANDLER FILE CELL\n");
        return 2;
    }
    const double cell = std::atof(argv[3]);
    if (!(cell > 0 && cell < 1e6)) return 2;
    return GridFile(argv[1], argv[2], cell);
}
