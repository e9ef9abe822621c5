// LoadFailures: the files of the loads that failed, each with the reason the
// program gave (what its readers said on the console while it read, or the
// scene's own message), kept so that the one who asked for the load can be
// told in the window.  Loads nest (a scene file loads its entries, a script
// it runs loads more): each asker marks the log before its load and takes
// what came after the mark.
#ifndef KV_SCENE_LOADFAILURES_H
#define KV_SCENE_LOADFAILURES_H

#include <memory>
#include <string>
#include <vector>

class ConsoleCapture;

class LoadFailures {
public:
    struct Failure {
        std::string file;
        std::string reason;
    };

    // Records a failed load; an empty reason reads "cannot be read".
    void Note(const std::string& file, const std::string& reason);
    // The log's length now, for a later Take.
    size_t Mark() const { return failures.size(); }
    // The failures noted after mark, removed from the log.
    std::vector<Failure> Take(size_t mark);

    // One load's watch: catches the console while the file is read and,
    // unless told that it succeeded, notes the file with what was said.
    class Watch {
    public:
        Watch(LoadFailures& log, const char* file);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        void Succeeded() { succeeded = true; }
        // Said after what the readers said, when the load fails.
        void Explain(const std::string& text) { explanation = text; }

    private:
        LoadFailures& log;
        std::string file;
        std::unique_ptr<ConsoleCapture> capture;
        std::string explanation;
        bool succeeded = false;
    };

private:
    std::vector<Failure> failures;
};

#endif
