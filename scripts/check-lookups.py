#!/usr/bin/env python3
"""Fails when the data layer or the long-running services look an application service up, by what
the compiler built rather than by the source's text.

In app/lib/ and app/service/ a service is handed the peers it uses when the application object makes
it (docs/layout.md): a lookup there is a peer reached past its constructor. However the lookup is
spelled (a macro, token pasting, a line splice, an alias in a namespace named like a platform folder,
`H::template currentAs<P>()`, a lazy accessor of the layer's own, an inline function of a header in
any folder), the object the compiler made calls the accessor by its real name. This reads the code
of every object of those two layers (`llvm-objdump -drlC`): each call or address taken is a relocation
naming its symbol, and the line table names the source line it came from, so a finding names the
file that holds the lookup, in the batched build too.

A lookup is a reference to
  - `X::sharedInstance()` or `X::current()`, taking no argument, for any X the platform library does
    not define (the platform's own singletons, the clock, the device, the audio session, are not the
    application's services);
  - `foundation::ServiceHost::current()` or any `currentAs<...>()`: the application object itself.
The layers' classes of the application object (DataServices, RunningServices) define the accessors
and may; they are compiled apart from the batches (app/CMakeLists.txt), since a call inside one
object has no relocation to read. scripts/check-layers.py still reads the text, which names a lookup
before anything is built.

  scripts/check-lookups.py [BUILD]     check the build folder (build/test unless given)
  scripts/check-lookups.py --self-test plant the known shapes in a scratch tree, each must be named
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

from built_objects import OBJDUMP, RELOCATION, SOURCE_LINE, objects_of, relative, source_roots

LAYERS = {"app_lib": "app/lib/", "app_service": "app/service/"}
ACCESSOR_FILES = {"app/lib/DataCenter/DataServices.cpp", "app/lib/DataCenter/DataServices.h",
                  "app/service/RunningServices.cpp", "app/service/RunningServices.h"}
HOST_LOOKUPS = re.compile(r"(?:^|::)ServiceHost::current\(\)$|::currentAs<.*>\(\)$|^currentAs<.*>\(\)$")
LOOKUP = re.compile(r"::(sharedInstance|current)\(\)$")


def platform_symbols(build):
    """The functions the platform library defines, demangled."""
    defined = set()
    archives = [os.path.join(build, "platform", "libplatform.a")]
    for archive in archives:
        if not os.path.isfile(archive):
            continue
        out = subprocess.run(["nm", "-C", "--defined-only", archive], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[1] in "TtWw":
                defined.add(parts[2])
    return defined


def references(obj):
    """(source file, line, symbol) for every relocation in the object's code."""
    out = subprocess.run([OBJDUMP, "-drlC", "--no-show-raw-insn", obj], capture_output=True, text=True).stdout
    source, line = "", 0
    for text in out.splitlines():
        match = SOURCE_LINE.match(text)
        if match:
            source, line = match.group(1), int(match.group(2))
            continue
        match = RELOCATION.match(text)
        if match:
            yield source, line, match.group(1).strip()


def is_lookup(symbol, platform):
    return bool(HOST_LOOKUPS.search(symbol) or (LOOKUP.search(symbol) and symbol not in platform))


def may_look_up(obj, platform):
    """Whether the object's symbol table names a lookup at all (nm is quick; the disassembly that
    says where is not)."""
    out = subprocess.run(["nm", "-C", obj], capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split(None, 1) if line.startswith(" ") else line.split(" ", 2)[1:]
        if len(parts) == 2 and parts[0] in "UWwVv" and is_lookup(parts[1].strip(), platform):
            return True
    return False


def lookups_in(obj, roots, platform):
    found = set()
    if not may_look_up(obj, platform):
        return found
    for source, line, symbol in references(obj):
        rel = relative(source, roots)
        # The platform's own inline code (the typed lookup's body) is named where it is used.
        if rel in ACCESSOR_FILES or rel.startswith("platform/"):
            continue
        if is_lookup(symbol, platform):
            found.add(f"{rel}:{line}: looks up {symbol}")
    return found


def lookups(build, roots, platform):
    """'file:line: looks up SYMBOL' for each lookup in the objects of the two layers."""
    objects = [obj for target in LAYERS for obj in objects_of(build, target)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        return set().union(*pool.map(lambda obj: lookups_in(obj, roots, platform), objects))


def check(build, roots):
    if not shutil.which(OBJDUMP):
        print(f"check-lookups: {OBJDUMP} is missing (scripts/install-deps.sh installs Debian's llvm)")
        return 1
    platform = platform_symbols(build)
    objects = sum((objects_of(build, t) for t in LAYERS), [])
    if not objects:
        print(f"check-lookups: no objects of app/lib or app/service under {build}; build it first")
        return 1
    found = lookups(build, roots, platform)
    for entry in sorted(found):
        print(f"check-lookups: {entry} (hand the service its peer when the application object makes it)")
    return 1 if found else 0


# The scratch tree of the self-test: a host of the application object, one service accessor per
# layer class, the platform's own singleton, and each shape of a lookup in a file of its own.
SCRATCH_CLEAN = {
    "platform/foundation/ServiceHost.h": """#pragma once
namespace foundation {
struct ServiceHost {
  virtual ~ServiceHost() = default;
  static ServiceHost& current();
  template <typename Part> static Part& currentAs() { return dynamic_cast<Part&>(current()); }
};
struct Clock { static Clock& current(); double now() const { return 0; } };
}  // namespace foundation
""",
    "platform/foundation/ServiceHost.cpp": """#include "platform/foundation/ServiceHost.h"
namespace foundation {
ServiceHost& ServiceHost::current() { static ServiceHost host; return host; }
Clock& Clock::current() { static Clock clock; return clock; }
}  // namespace foundation
""",
    "app/lib/DataCenter/DataServices.h": """#pragma once
#include "platform/foundation/ServiceHost.h"
struct ChatRecords { int count = 0; static ChatRecords& sharedInstance(); };
struct DataServices : foundation::ServiceHost { ChatRecords records; static DataServices& current(); };
""",
    "app/lib/DataCenter/DataServices.cpp": """#include "app/lib/DataCenter/DataServices.h"
DataServices& DataServices::current() { return foundation::ServiceHost::currentAs<DataServices>(); }
ChatRecords& ChatRecords::sharedInstance() { return DataServices::current().records; }
""",
    "app/service/RunningServices.h": """#pragma once
#include "app/lib/DataCenter/DataServices.h"
struct RunningServices : DataServices {};
""",
    "app/lib/DataCenter/Mymoney.cpp": """#include <vector>
struct MymoneyModel { static int current(const std::vector<int>& users); };
int total(const std::vector<int>& users) { return MymoneyModel::current(users); }
""",
    "app/service/Clocked.cpp": """#include "platform/foundation/ServiceHost.h"
double when() { return foundation::Clock::current().now(); }
""",
    "app/service/Handed.cpp": """#include "app/lib/DataCenter/DataServices.h"
int count(ChatRecords& records) { return records.count; }
""",
}
SCRATCH_PLANTED = {
    "app/service/message/Plain.cpp": """#include "app/lib/DataCenter/DataServices.h"
int count() { return ChatRecords::sharedInstance().count; }
""",
    "app/service/HostCast.cpp": """#include "app/service/RunningServices.h"
RunningServices& services() { return dynamic_cast<RunningServices&>(foundation::ServiceHost::current()); }
""",
    "tools/Peek.h": """#pragma once
#include "app/lib/DataCenter/DataServices.h"
inline int peek() { return ChatRecords::sharedInstance().count; }
""",
    "app/service/UsesTool.cpp": """#include "tools/Peek.h"
int viaTool() { return peek(); }
""",
    "app/lib/DataCenter/RequestContext.cpp": """#include "app/lib/DataCenter/DataServices.h"
struct RequestContext { int key = 0; static RequestContext& inForce(); };
RequestContext& RequestContext::inForce() {
  static RequestContext* context = nullptr;
  if (!context) context = reinterpret_cast<RequestContext*>(&DataServices::current().records);
  return *context;
}
""",
    "app/lib/DataCenter/Aliased.cpp": """#include "app/lib/DataCenter/DataServices.h"
namespace device { using Records = ::ChatRecords; }
int aliased() { return device::Records::sharedInstance().count; }
""",
    "app/service/Macro.cpp": """#include "app/lib/DataCenter/DataServices.h"
#define OF(member) ChatRecords::member()
int macro() { return OF(sharedInstance).count; }
""",
    "app/service/Pasted.cpp": """#include "app/lib/DataCenter/DataServices.h"
#define JOIN(a, b) ChatRecords::a##b()
int pasted() { return JOIN(shared, Instance).count; }
""",
    "app/lib/DataCenter/Spliced.cpp": """#include "app/lib/DataCenter/DataServices.h"
int spliced() { return ChatRecords::shared\\
Instance().count; }
""",
    "app/service/Templated.cpp": """#include "app/service/RunningServices.h"
template <typename H, typename P> P& find() { return H::template currentAs<P>(); }
RunningServices& templated() { return find<foundation::ServiceHost, RunningServices>(); }
""",
}
# The planted file each must be named for (the header's lookup is named in the header).
EXPECTED = {"app/service/message/Plain.cpp", "app/service/HostCast.cpp", "tools/Peek.h",
            "app/lib/DataCenter/RequestContext.cpp", "app/lib/DataCenter/Aliased.cpp", "app/service/Macro.cpp",
            "app/service/Pasted.cpp", "app/lib/DataCenter/Spliced.cpp", "app/service/Templated.cpp"}


def self_test():
    compiler = shutil.which("c++") or shutil.which("g++")
    if not compiler or not shutil.which(OBJDUMP) or not shutil.which("nm"):
        print(f"check-lookups self-test: needs c++, {OBJDUMP} (Debian's llvm) and nm")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "src")
        build = os.path.join(scratch, "build")
        for rel, text in {**SCRATCH_CLEAN, **SCRATCH_PLANTED}.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        flags = ["-std=c++20", "-O0", "-g1", "-fPIC", "-fno-semantic-interposition", "-I", root, "-c"]

        def compile_into(target_dir, rel):
            out = os.path.join(build, target_dir, rel + ".o")
            os.makedirs(os.path.dirname(out), exist_ok=True)
            subprocess.run([compiler, *flags, os.path.join(root, rel), "-o", out], check=True)
            return out

        platform_object = compile_into("platform/CMakeFiles/platform.dir", "platform/foundation/ServiceHost.cpp")
        subprocess.run(["ar", "rcs", os.path.join(build, "platform", "libplatform.a"), platform_object], check=True)
        for rel in [*SCRATCH_CLEAN, *SCRATCH_PLANTED]:
            if not rel.endswith(".cpp") or rel.startswith("platform/"):
                continue
            target = "app_lib" if rel.startswith("app/lib/") else "app_service"
            compile_into(f"app/CMakeFiles/{target}.dir", rel)
        found = lookups(build, [root], platform_symbols(build))
        named = {entry.split(":", 1)[0] for entry in found}
        missed = EXPECTED - named
        wrong = named - EXPECTED
        for rel in sorted(missed):
            print(f"check-lookups self-test: the lookup planted in {rel} was not found")
        for rel in sorted(wrong):
            print(f"check-lookups self-test: {rel} was named but holds no lookup")
        if missed or wrong:
            print("check-lookups self-test failed; it found:\n  " + "\n  ".join(sorted(found)))
            return 1
    print(f"check-lookups self-test: each of the {len(EXPECTED)} planted lookups named, nothing else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    build = sys.argv[1] if len(sys.argv) > 1 else "build/test"
    roots = source_roots(__file__, build)
    return check(os.path.abspath(build), roots)


if __name__ == "__main__":
    sys.exit(main())
