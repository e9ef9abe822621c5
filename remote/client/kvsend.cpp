// kvsend: sends one Tcl command, or a script file, to a running viewer
// through its command link and prints the answer.
//
//   kvsend [-t SECONDS] IORFILE COMMAND [WORD ...]
//   kvsend [-t SECONDS] -f SCRIPT IORFILE        (SCRIPT "-" reads stdin)
//
// IORFILE is the file the viewer wrote (its iorFilename), or a reference
// itself ("IOR:...", "corbaloc:...").  Several words are joined with spaces,
// as Tcl's eval joins them.  The result text goes to standard output; a Tcl
// error goes to the error stream.  Exit status: 0 success, 1 Tcl error,
// 2 no answer (bad or stale reference, viewer gone, time-out), 64 usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "KVCorba.hh"

namespace {

const int ExitTclError = 1;
const int ExitNoAnswer = 2;
const int ExitUsage = 64;
// Nothing we write is this large; a bigger "IOR file" is not one.
const std::streamsize MaxReferenceBytes = 1 << 16;

int Usage() {
    std::fprintf(stderr,
                 "usage: kvsend [-t SECONDS] IORFILE COMMAND [WORD ...]\n"
                 "       kvsend [-t SECONDS] -f SCRIPT IORFILE\n");
    return ExitUsage;
}

std::string Trim(const std::string& text) {
    const char* space = " \t\r\n";
    std::string::size_type first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Reads the whole of a stream; false when it fails.
bool ReadAll(std::istream& in, std::string* out) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *out = buffer.str();
    return !in.bad();
}

// The reference text from an IOR file or the argument itself.
bool ReadReference(const std::string& where, std::string* out) {
    if (where.compare(0, 4, "IOR:") == 0 || where.compare(0, 9, "corbaloc:") == 0) {
        *out = where;
        return true;
    }
    std::ifstream in(where, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kvsend: cannot read %s: %s\n", where.c_str(), std::strerror(errno));
        return false;
    }
    std::string text(static_cast<size_t>(MaxReferenceBytes) + 1, '\0');
    in.read(&text[0], MaxReferenceBytes + 1);
    std::streamsize got = in.gcount();
    if (got > MaxReferenceBytes) {
        std::fprintf(stderr, "kvsend: %s is too large to be an IOR file\n", where.c_str());
        return false;
    }
    text.resize(static_cast<size_t>(got));
    *out = Trim(text);
    if (out->empty()) {
        std::fprintf(stderr, "kvsend: %s holds no object reference\n", where.c_str());
        return false;
    }
    return true;
}

// Prints a CORBA failure in one line.
void Report(const char* what, const CORBA::Exception& ex) {
    const CORBA::SystemException* system = CORBA::SystemException::_downcast(&ex);
    if (system)
        std::fprintf(stderr, "kvsend: %s: %s (minor %lu, %s)\n", what, ex._name(),
                     static_cast<unsigned long>(system->minor()),
                     system->completed() == CORBA::COMPLETED_YES  ? "completed"
                     : system->completed() == CORBA::COMPLETED_NO ? "not completed"
                                                                  : "maybe completed");
    else
        std::fprintf(stderr, "kvsend: %s: %s\n", what, ex._name());
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 0;
    std::string scriptFile;
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0') {
        std::string option = argv[arg];
        if (option == "--") {
            ++arg;
            break;
        }
        if ((option == "-t" || option == "-f") && arg + 1 < argc) {
            if (option == "-f") {
                scriptFile = argv[arg + 1];
            } else {
                char* end = nullptr;
                timeout = std::strtod(argv[arg + 1], &end);
                if (!end || *end || !(timeout >= 0) || timeout > 86400) return Usage();
            }
            arg += 2;
            continue;
        }
        return Usage();
    }
    if (arg >= argc) return Usage();
    std::string where = argv[arg++];
    std::string command;
    if (!scriptFile.empty()) {
        if (arg != argc) return Usage();
        bool ok;
        if (scriptFile == "-") {
            ok = ReadAll(std::cin, &command);
        } else {
            std::ifstream in(scriptFile, std::ios::binary);
            ok = in && ReadAll(in, &command);
        }
        if (!ok) {
            std::fprintf(stderr, "kvsend: cannot read %s: %s\n", scriptFile.c_str(), std::strerror(errno));
            return ExitNoAnswer;
        }
    } else {
        if (arg >= argc) return Usage();
        for (int i = arg; i < argc; ++i) {
            if (i > arg) command += ' ';
            command += argv[i];
        }
    }
    if (command.find('\0') != std::string::npos) {
        std::fprintf(stderr, "kvsend: the command holds a NUL byte\n");
        return ExitUsage;
    }

    std::string reference;
    if (!ReadReference(where, &reference)) return ExitNoAnswer;

    int orbArgc = 0;
    CORBA::ORB_var orb;
    int status = ExitNoAnswer;
    try {
        orb = CORBA::ORB_init(orbArgc, nullptr);
        if (timeout > 0) omniORB::setClientCallTimeout(static_cast<CORBA::ULong>(timeout * 1000.0 + 0.5));
        CORBA::Object_var object;
        try {
            object = orb->string_to_object(reference.c_str());
        } catch (const CORBA::Exception& ex) {
            Report("bad object reference", ex);
        }
        KVCorba::KVCorbaLink_var link;
        if (!CORBA::is_nil(object)) link = KVCorba::KVCorbaLink::_narrow(object);
        if (CORBA::is_nil(object)) {
            // reported above
        } else if (CORBA::is_nil(link)) {
            std::fprintf(stderr, "kvsend: the reference is not a command link\n");
        } else {
            KVCorba::CommandResult_var result = link->SendCommand(command.c_str());
            if (result->status == 0) {
                std::printf("%s\n", result->text.in());
                status = 0;
            } else {
                std::fprintf(stderr, "%s\n", result->text.in());
                status = ExitTclError;
            }
        }
    } catch (const CORBA::Exception& ex) {
        Report("no answer from the viewer", ex);
        status = ExitNoAnswer;
    }
    if (!CORBA::is_nil(orb)) {
        try {
            orb->destroy();
        } catch (const CORBA::Exception&) {
        }
    }
    std::fflush(stdout);
    return status;
}
