// What the test clients share: the scene's reference read from the file the
// viewer writes, the answer of a call printed by kind, and an ORB whose own message limit is far above the
// viewer's, so that a request too large is refused by the viewer, not here.
#ifndef KV_TESTS_E2E_SCENECLIENT_H
#define KV_TESTS_E2E_SCENECLIENT_H

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "TERN_LAB.hh"

// The reference in path, without the line end the viewer writes after it.
inline std::string ReadReference(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// The scene named by the reference in iorFile, or nil; orb is made here.
inline TERN_LAB::Scene3DBase_ptr ConnectToScene(char* program, const char* iorFile, CORBA::ORB_var& orb)
{
    int orbArgc = 1;
    char* orbArgv[] = {program, nullptr};
    const char* options[][2] = {{"giopMaxMsgSize", "1073741824"}, {nullptr, nullptr}};
    orb = CORBA::ORB_init(orbArgc, orbArgv, "", options);
    CORBA::Object_var object = orb->string_to_object(ReadReference(iorFile).c_str());
    return TERN_LAB::Scene3DBase::_narrow(object);
}

// Runs call and prints "what: EXCEPTION" for the system exception it
// raised, or "what: answered".
template <class Call>
inline void Expect(const char* what, Call call)
{
    try {
        call();
        std::printf("%s: answered\n", what);
    } catch (const CORBA::SystemException& e) {
        std::printf("%s: %s\n", what, e._name());
    }
}

#endif
