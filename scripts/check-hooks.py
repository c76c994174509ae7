#!/usr/bin/env python3
"""Fails when the composition root sets a hook by a plain call instead of as a registration the
application object holds, by what the compiler built rather than by the source's text.

A hook set by a plain call stays in place past the application object's end, reaching into services
that have ended; one set as a registration (`foundation::installHook`, platform/foundation/
HookRegistration.h) is taken out with the object's hooks. Wherever the composition's code lies (a
helper in the anonymous namespace, a lambda it calls, the application delegate), its object calls
the setter by its real name. This reads the code of the composition root's objects
(`llvm-objdump -drlC`): each call or address taken is a relocation, or a call within the object the
disassembler names, and the line table names the source line it came from, so a finding names the
file and line, in the batched build too.

What is read, from the entry points on, following every direct call into a function of the
composition's files (app/program/, and the file of an entry point), a lambda called in place
included: a lambda or function handed on as a hook runs later, as the hook, and is not followed.
  - the composition's own functions: those of `AppComposition`, and every function of the program's
    or the screens' objects taking a `foundation::HookRegistrations&` (what the composition hands
    its hooks to). Any setter (`set...`, `install...`) called there is a finding, but for the
    application object's own settings (OWN_SETTINGS); so is a value assigned (`operator=`): a hook
    kept in a member by hand.
  - the application delegate's functions (app/program/AppDelegate.cpp), which set much that is the
    window's or the settings' own: a hook setter called there is a finding.
A hook setter is a setter taking a callable (a `std::function`, a function pointer or reference, a
lambda of a template) by its demangled signature, or a function handed to a `foundation::installHook`
instantiation anywhere in the objects read (a session, a delegate, a font, a switch). Taking a hook
setter's address is a finding too, but for each installHook of that setter's type it is handed to.
A screen's own callback on a panel it made (a hook body's `alert->setLeftByBack(...)`) is no hook
and is not reached. A member assigned a number, a flag or a pointer leaves no call to read;
tests/app/ApplicationObjectTest.cpp reads the composition's text for those.

  scripts/check-hooks.py [BUILD]     check the build folder (build/test unless given)
  scripts/check-hooks.py --self-test plant the known shapes in a scratch tree, each must be named
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

from built_objects import OBJDUMP, RELOCATION, SOURCE_LINE, objects_of, relative, source_roots

# The composition root's objects: every object of the program's assembly, and those of the screens
# that hold a function the composition hands its hooks to.
PROGRAM_TARGET = "app_program"
SCREEN_TARGETS = ["app_view"]
COMPOSITION_FOLDER = "app/program/"
DELEGATE_FILE = "app/program/AppDelegate.cpp"
COMPOSITION_CLASS = "AppComposition::"
HOOKS_PARAMETER = "foundation::HookRegistrations&"
HOOKS_MANGLED = "17HookRegistrationsE"
# Settings the composition makes that are no hook: the players' back end is held by the application
# object's host and ends with it.
OWN_SETTINGS = {"media::setBackend(media::BackendKind)"}
SETTER_NAME = re.compile(r"^(set[A-Z]\w*|install\w*)$")
CALLABLE = re.compile(r"std::function<|std::move_only_function<|\(\*\)\(|\(&\)\(|'lambda|\{lambda\(")
ASSIGNMENT = re.compile(r"::operator=(?:<.*>)?$")
INSTALL_HOOK = "foundation::installHook<"

FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:\n?$")
# The disassembler's name for the target of a call or an address within the object: `<name>`, with
# no `+0x...` (a jump within the function, or a placeholder a relocation fills).
TARGET = re.compile(r"<(.+)>\n?$")
OFFSET = re.compile(r"\+0x[0-9a-f]+$")


def plain(name):
    return name.replace(" (.localalias)", "")


def split_signature(symbol):
    """(qualified name, parameter list) of a demangled function, or (symbol, None)."""
    end = len(symbol)
    for suffix in (" const", " &&", " &", " volatile"):
        if symbol[:end].endswith(suffix):
            end -= len(suffix)
    if not symbol[:end].endswith(")"):
        return symbol, None
    depth = 0
    for at in range(end - 1, -1, -1):
        ch = symbol[at]
        depth += ch == ")" or ch == ">"
        depth -= ch == "(" or ch == "<"
        if depth == 0:
            return symbol[:at], symbol[at + 1:end - 1]
    return symbol, None


def last_component(name):
    """The unqualified name of `a::b<c>::name<T>`, its template arguments dropped."""
    depth, at, cut = 0, len(name), len(name)
    while at > 0:
        at -= 1
        ch = name[at]
        if ch == ">":
            depth += 1
        elif ch == "<":
            depth -= 1
            if depth == 0:
                cut = at
        elif depth == 0 and name[at - 1:at + 1] == "::":
            return name[at + 1:cut]
    return name[:cut]


def template_arguments(name):
    """The top-level template arguments of `installHook<A, B, C>`."""
    start = name.find(INSTALL_HOOK)
    if start < 0:
        return []
    at, depth, current, arguments = start + len(INSTALL_HOOK), 1, "", []
    while at < len(name) and depth > 0:
        ch = name[at]
        depth += ch in "<("
        depth -= ch in ">)"
        if depth == 1 and ch == ",":
            arguments.append(current.strip())
            current = ""
        elif depth > 0:
            current += ch
        at += 1
    return arguments + [current.strip()]


def installed_setter_type(name):
    """(class or None, parameter list) of the setter an installHook instantiation is handed."""
    for argument in template_arguments(name):
        member = re.match(r"^[^(]+? \(((?:[^()]|\(anonymous namespace\))+)::\*\)\((.*)\)$", argument)
        if member:
            return member.group(1), member.group(2)
        free = re.match(r"^[^(]+? \(\*\)\((.*)\)$", argument)
        if free:
            return None, free.group(1)
    return None


def is_lambda(name):
    """A lambda's own code, or what is made for it (in LLVM's and in GNU's spelling)."""
    return "'lambda" in name or "{lambda(" in name


def is_setter(symbol):
    name, parameters = split_signature(symbol)
    return parameters is not None and bool(SETTER_NAME.match(last_component(name)))


def takes_callable(symbol):
    _, parameters = split_signature(symbol)
    return parameters is not None and bool(CALLABLE.search(parameters))


class Function:
    __slots__ = ("name", "source", "references")

    def __init__(self, name):
        self.name = name
        self.source = None
        # (whether a call, file, line, symbol) in the order of the code: a call, or an address taken.
        self.references = []

    def calls(self):
        return [(source, line, symbol) for call, source, line, symbol in self.references if call]


def functions_of(obj, roots):
    """name -> Function for every function of the object's code."""
    functions = {}
    current, where, last = None, ("", 0), None
    # Read as it comes, with plain string tests first: the disassembly of an object of the batched
    # build is a million lines.
    disassembly = subprocess.Popen([OBJDUMP, "-drlC", "--no-show-raw-insn", obj], stdout=subprocess.PIPE,
                                   text=True, bufsize=1 << 20)
    files = {}
    for text in disassembly.stdout:
        first = text[0]
        if first == " ":
            # An instruction: "  addr: \toperation\toperands".
            last = "\tcall" in text or "\tjmp" in text
            if text[-2] == ">" and current is not None:
                target = TARGET.search(text)
                if target and not OFFSET.search(target.group(1)):
                    # Resolved within the object: no relocation follows.
                    current.references.append((last, *where, plain(target.group(1))))
                    last = None
        elif first == "\t":
            # A relocation of the instruction just read: what it calls, or the address it takes.
            if last is not None and current is not None:
                match = RELOCATION.match(text)
                if match:
                    current.references.append((last, *where, plain(match.group(1).strip())))
                last = None
        elif first == ";":
            match = SOURCE_LINE.match(text)
            if match and current is not None:
                path = match.group(1)
                if path not in files:
                    files[path] = relative(path, roots)
                where = (files[path], int(match.group(2)))
                if current.source is None:
                    current.source = where[0]
        elif first != "\n":
            match = FUNCTION.match(text)
            if match:
                name = plain(match.group(1))
                current = functions.setdefault(name, Function(name))
                last = None
    if disassembly.wait() != 0:
        raise RuntimeError(f"{OBJDUMP} could not read {obj}")
    return functions


def hands_hooks(obj):
    """Whether the object defines a function taking the application object's hooks (read in the
    mangled names, which are quicker to list; the few that name the class are demangled)."""
    out = subprocess.run(["nm", "--defined-only", obj], capture_output=True, text=True).stdout
    named = [parts[2] for parts in (line.split(" ", 2) for line in out.splitlines())
             if len(parts) == 3 and parts[1] in "Tt" and HOOKS_MANGLED in parts[2]]
    if not named:
        return False
    names = subprocess.run(["c++filt"], input="\n".join(named), capture_output=True, text=True).stdout
    return any(HOOKS_PARAMETER in (split_signature(name)[1] or "") and INSTALL_HOOK not in name
               for name in names.splitlines())


def read_composition(build, roots, pool):
    """The functions of the composition root's objects, one table an object, and the objects read.
    The program's objects are read while the screens' are searched for a function taking the hooks."""
    program = [pool.submit(functions_of, obj, roots) for obj in objects_of(build, PROGRAM_TARGET)]
    screens = [obj for target in SCREEN_TARGETS for obj in objects_of(build, target)]
    handing = [obj for obj, hands in zip(screens, pool.map(hands_hooks, screens)) if hands]
    screens_read = [pool.submit(functions_of, obj, roots) for obj in handing]
    return [part.result() for part in program + screens_read], objects_of(build, PROGRAM_TARGET) + handing


def demangle_rest(functions):
    """Names LLVM's demangler leaves mangled (an operator= constrained by enable_if), demangled by
    GNU's, in place."""
    rest = {f.name for f in functions.values() if f.name.startswith("_Z")}
    rest |= {r[3] for f in functions.values() for r in f.references if r[3].startswith("_Z")}
    if not rest:
        return functions
    order = sorted(rest)
    names = subprocess.run(["c++filt"], input="\n".join(order), capture_output=True, text=True).stdout.splitlines()
    demangled = dict(zip(order, names)) if len(names) == len(order) else {}
    renamed = {}
    for function in functions.values():
        function.name = demangled.get(function.name, function.name)
        function.references = [(call, source, line, demangled.get(symbol, symbol))
                               for call, source, line, symbol in function.references]
        renamed[function.name] = function
    return renamed


def handed_to_installers(function):
    """The references of the function that take a setter's address for the installHook called
    next of that setter's type: an installHook call takes the last such address before it."""
    handed, waiting = set(), []
    for at, (call, _, _, symbol) in enumerate(function.references):
        if not call:
            waiting.append(at)
            continue
        if INSTALL_HOOK not in symbol:
            continue
        setter_type = installed_setter_type(symbol)
        if not setter_type:
            continue
        for taken in reversed(waiting):
            name, parameters = split_signature(function.references[taken][3])
            if parameters == setter_type[1] and (setter_type[0] is None or name.startswith(setter_type[0] + "::")):
                handed.add(taken)
                waiting.remove(taken)
                break
    return handed


def findings(parts):
    """'file:line: ...' for each hook the composition sets past a registration, and the counts of
    the composition's functions and the delegate's read."""
    functions = {}
    for part in parts:
        for name, function in part.items():
            # A function of a header is in each object that uses it, the same code each time.
            if name not in functions or not functions[name].references:
                functions[name] = function
    functions = demangle_rest(functions)

    # The setters installHook is handed, wherever in the objects read.
    handed = {name: handed_to_installers(f) for name, f in functions.items()}
    installed = {f.references[at][3] for name, f in functions.items() for at in handed[name]}

    def is_hook_setter(symbol):
        return symbol in installed or (is_setter(symbol) and takes_callable(symbol))

    own = [f for f in functions.values() if f.source and f.source.startswith("app/") and (
        (f.name.startswith(COMPOSITION_CLASS) and not is_lambda(f.name)) or
        (HOOKS_PARAMETER in (split_signature(f.name)[1] or "") and INSTALL_HOOK not in f.name))]
    delegate = [f for f in functions.values() if f.source == DELEGATE_FILE and not is_lambda(f.name)]
    entry_files = {f.source for f in own}

    def composition_function(symbol):
        callee = functions.get(symbol)
        return callee if callee and callee.source and (
            callee.source.startswith(COMPOSITION_FOLDER) or callee.source in entry_files) else None

    def walk(entries, any_setter):
        """The findings in what the entries reach, and the functions reached. A function of the
        composition's files is followed, but for a hook setter, whose call is the finding."""
        seen = {f.name: f for f in entries}
        queue = list(entries)
        found = set()
        while queue:
            function = queue.pop()
            for source, line, symbol in function.calls():
                if INSTALL_HOOK in symbol or symbol in OWN_SETTINGS:
                    continue
                callee = composition_function(symbol)
                if is_hook_setter(symbol) or (any_setter and is_setter(symbol) and not callee):
                    found.add(f"{source}:{line}: sets {symbol} by a plain call (in {function.name})")
                elif any_setter and ASSIGNMENT.search(split_signature(symbol)[0]):
                    found.add(f"{source}:{line}: keeps a value by assignment, {symbol} (in {function.name})")
                elif callee and callee.name not in seen:
                    seen[callee.name] = callee
                    queue.append(callee)
            for at, (call, source, line, symbol) in enumerate(function.references):
                if not call and is_hook_setter(symbol) and at not in handed[function.name]:
                    found.add(f"{source}:{line}: takes the address of {symbol} past foundation::installHook "
                              f"(in {function.name})")
        return found, seen

    found, own_reach = walk(own, True)
    found |= walk([f for f in delegate if f.name not in own_reach], False)[0]
    return found, len(own), len(delegate)


def check(build, roots):
    if not shutil.which(OBJDUMP):
        print(f"check-hooks: {OBJDUMP} is missing (scripts/install-deps.sh installs Debian's llvm)")
        return 1
    if not objects_of(build, PROGRAM_TARGET):
        print(f"check-hooks: no objects of app/program under {build}; build it first")
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        parts, objects = read_composition(build, roots, pool)
    found, own, delegate = findings(parts)
    # A composition moved or renamed is not read as one that sets nothing.
    if not own or not delegate:
        print(f"check-hooks: the composition's functions ({own}) or the delegate's ({delegate}) were not found "
              f"in {', '.join(objects)}")
        return 1
    for entry in sorted(found):
        print(f"check-hooks: {entry}; install it with foundation::installHook into the application object's hooks")
    return 1 if found else 0


# The scratch tree of the self-test: a composition root installing a static hook, a service's
# listener and a session, a screens' installer it hands its hooks to, an application delegate that
# sets the window's and the settings' own, and a screen's callback on its own panel (in a hook body,
# and in a file the composition does not reach). `// more` and `// helpers` are where shapes go.
SCRATCH_CLEAN = {
    "platform/ui/WebView.h": """#pragma once
#include <functional>
namespace ui {
struct WebView {
  static void setPageFetch(std::function<int(int)> fetch);
  static void setAlertHandler(void (*alert)(WebView&, int));
  // A hook no row of the hooks' table names.
  static void setLinkOpener(std::function<void(int)> opener);
};
struct AlertView {
  void setLeftByBack(std::function<void()> left);
  void show();
};
struct Window { void setRootViewController(int controller); };
struct Font { static void setDefaultSize(int size); };
}  // namespace ui
namespace media {
enum class BackendKind { Quiet, Sound };
void setBackend(BackendKind kind);
}  // namespace media
""",
    "app/lib/Services.h": """#pragma once
#include <functional>
#include <memory>
struct Session {};
struct RequestContext { void setSession(std::shared_ptr<Session> session); };
struct UserNotice { void setPresenter(std::function<void(int)> presenter); };
struct Defaults { void setBool(int key, bool value); };
""",
    "app/program/AppServices.h": """#pragma once
#include "app/lib/Services.h"
#include "platform/foundation/HookRegistration.h"
class AppServices {
 public:
  RequestContext& requestContext();
  UserNotice& notices();
  void wireExtras();
 private:
  friend struct AppComposition;
  foundation::HookRegistrations hooks_;
  std::function<void()> opener_;
};
""",
    "app/program/AppServices.cpp": """#include "app/program/AppServices.h"
#include "platform/ui/WebView.h"
RequestContext& AppServices::requestContext() { static RequestContext context; return context; }
UserNotice& AppServices::notices() { static UserNotice notices; return notices; }
void AppServices::wireExtras() {
  // more
}
""",
    "app/program/AppComposition.h": """#pragma once
#include "app/program/AppServices.h"
#include "platform/ui/WebView.h"
struct AppComposition {
  static void install(AppServices& services, media::BackendKind players);
  static void installServiceHooks(AppServices& services);
};
""",
    "app/program/AppComposition.cpp": """#include "app/program/AppComposition.h"
#include "app/view/common/JavaScriptAlert.h"
namespace {
int pageFetch(int page) { return page; }
// helpers
}  // namespace
void AppComposition::installServiceHooks(AppServices& services) {
  auto& hooks = services.hooks_;
  hooks.add(foundation::installHook(services.requestContext(), &RequestContext::setSession,
                                    std::make_shared<Session>()));
  hooks.add(foundation::installHook(services.notices(), &UserNotice::setPresenter, [](int) {}));
}
void AppComposition::install(AppServices& services, media::BackendKind players) {
  installServiceHooks(services);
  auto& hooks = services.hooks_;
  media::setBackend(players);
  hooks.add(foundation::installHook(&ui::WebView::setPageFetch, pageFetch));
  installJavaScriptAlert(hooks);
  services.wireExtras();
  // more
}
""",
    "app/program/AppDelegate.h": """#pragma once
#include "app/lib/Services.h"
#include "platform/ui/WebView.h"
struct AppDelegate {
  bool launch();
  ui::Window window_;
  Defaults defaults_;
};
""",
    "app/program/AppDelegate.cpp": """#include "app/program/AppDelegate.h"
namespace {
// helpers
}  // namespace
bool AppDelegate::launch() {
  window_.setRootViewController(1);
  defaults_.setBool(1, true);
  // more
  return true;
}
""",
    "app/program/JumpService.cpp": """#include "platform/ui/WebView.h"
void openMobileCheck(ui::AlertView& alert) { alert.setLeftByBack([] {}); }
""",
    "app/view/common/JavaScriptAlert.h": """#pragma once
#include "platform/foundation/HookRegistration.h"
#include "platform/ui/WebView.h"
void installJavaScriptAlert(foundation::HookRegistrations& hooks);
void webViewShowPageDialog(ui::WebView& view, int message);
""",
    "app/view/common/JavaScriptAlert.cpp": """#include "app/view/common/JavaScriptAlert.h"
void webViewShowPageDialog(ui::WebView&, int) {
  ui::AlertView alert;
  alert.setLeftByBack([] {});
  alert.show();
}
void installJavaScriptAlert(foundation::HookRegistrations& hooks) {
  hooks.add(foundation::installHook(&ui::WebView::setAlertHandler, webViewShowPageDialog));
  // more
}
""",
}
COMPOSITION = "app/program/AppComposition.cpp"
DELEGATE = "app/program/AppDelegate.cpp"
# Each shape: what it is, and what is planted (file, anchor, text); the text marked True is where the
# finding must be named, file and line.
SHAPES = [
    ("a plain setter in a helper of the anonymous namespace",
     [(COMPOSITION, "// helpers", "void fetchPages() { ui::WebView::setPageFetch(pageFetch); }", True),
      (COMPOSITION, "// more", "fetchPages();", False)]),
    ("a plain setter in the application delegate",
     [(DELEGATE, "// more", "ui::WebView::setPageFetch([](int page) { return page; });", True)]),
    ("a new hook with no row, set by a plain call",
     [(COMPOSITION, "// more", "ui::WebView::setLinkOpener([](int) {});", True)]),
    ("a service's listener set by a plain call",
     [(COMPOSITION, "// more", "services.notices().setPresenter([](int) {});", True)]),
    ("a setter taking no callable that is installed elsewhere",
     [(COMPOSITION, "// more", "services.requestContext().setSession(nullptr);", True)]),
    ("any new setter in the composition's own function",
     [(COMPOSITION, "// more", "ui::Font::setDefaultSize(16);", True)]),
    ("a setter called through its address",
     [(COMPOSITION, "// more", "auto set = &ui::WebView::setPageFetch;", True), (COMPOSITION, "// more", "set(pageFetch);", False)]),
    ("a callable kept by assignment", [(COMPOSITION, "// more", "services.opener_ = [] {};", True)]),
    ("a lambda the composition calls",
     [(COMPOSITION, "// more", "[] { ui::WebView::setLinkOpener([](int page) {}); }();", True)]),
    ("a helper of the delegate",
     [(DELEGATE, "// helpers", "void openLinks() { ui::WebView::setLinkOpener([](int) {}); }", True),
      (DELEGATE, "// more", "openLinks();", False)]),
    ("the screens' installer setting plainly",
     [("app/view/common/JavaScriptAlert.cpp", "// more", "ui::WebView::setAlertHandler(webViewShowPageDialog);", True)]),
    ("another file of the program's assembly the composition calls",
     [("app/program/AppServices.cpp", "// more", "ui::WebView::setLinkOpener([](int) {});", True)]),
]


def scratch_findings(scratch, compiler, files):
    """Builds the scratch tree as the real build does (the program's files in one batch, the
    installer of the screens apart) and answers the check's findings."""
    root = os.path.join(scratch, "src")
    build = os.path.join(scratch, "build")
    for rel, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
        with open(os.path.join(root, rel), "w") as f:
            f.write(text)
    flags = ["-std=c++20", "-O0", "-g1", "-fPIC", "-fno-semantic-interposition", "-I", root, "-c"]
    batch = os.path.join(build, "app", "CMakeFiles", f"{PROGRAM_TARGET}.dir", "Unity", "unity_0_cxx.cxx")
    os.makedirs(os.path.dirname(batch), exist_ok=True)
    with open(batch, "w") as f:
        f.writelines(f'#include "{os.path.join(root, rel)}"\n' for rel in sorted(files)
                     if rel.startswith(COMPOSITION_FOLDER) and rel.endswith(".cpp"))
    screens = os.path.join(build, "app", "CMakeFiles", f"{SCREEN_TARGETS[0]}.dir", "view", "common",
                           "JavaScriptAlert.cpp.o")
    os.makedirs(os.path.dirname(screens), exist_ok=True)
    subprocess.run([compiler, *flags, batch, "-o", batch + ".o"], check=True)
    subprocess.run([compiler, *flags, os.path.join(root, "app/view/common/JavaScriptAlert.cpp"), "-o", screens],
                   check=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        found, own, delegate = findings(read_composition(build, [root], pool)[0])
    if not own or not delegate:
        found.add(f"(the composition's functions ({own}) or the delegate's ({delegate}) were not found)")
    return found


def self_test():
    compiler = shutil.which("c++") or shutil.which("g++")
    if not compiler or not shutil.which(OBJDUMP) or not shutil.which("nm") or not shutil.which("c++filt"):
        print(f"check-hooks self-test: needs c++, {OBJDUMP} (Debian's llvm), nm and c++filt")
        return 1
    repository = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    # The real registration, whose instantiations the check reads.
    with open(os.path.join(repository, "platform/foundation/HookRegistration.h")) as f:
        clean = {**SCRATCH_CLEAN, "platform/foundation/HookRegistration.h": f.read()}
    # Every shape planted in one tree, each on lines of its own: each must be named at its line.
    planted = dict(clean)
    for _, plants in SHAPES:
        for rel, anchor, text, _ in plants:
            planted[rel] = planted[rel].replace(anchor, f"{text}\n{anchor}", 1)
    expected = {}
    for what, plants in SHAPES:
        for rel, _, text, named in plants:
            lines = planted[rel].splitlines()
            if named:
                assert lines.count(text) + sum(line.endswith(" " + text) for line in lines) == 1, text
                at = next(n for n, line in enumerate(lines, 1) if line == text or line.endswith(" " + text))
                expected[f"{rel}:{at}"] = what

    def run(files):
        with tempfile.TemporaryDirectory() as scratch:
            return scratch_findings(scratch, compiler, files)

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        in_clean, in_planted = pool.map(run, [clean, planted])
    named = {entry.split(": ", 1)[0] for entry in in_planted}
    failed = False
    for entry in sorted(in_clean):
        failed = True
        print(f"check-hooks self-test: the clean tree was named: {entry}")
    for where, what in expected.items():
        if where not in named:
            failed = True
            print(f"check-hooks self-test: {what}, planted at {where}, was not named")
    for entry in sorted(in_planted):
        if entry.split(": ", 1)[0] not in expected:
            failed = True
            print(f"check-hooks self-test: named where nothing was planted: {entry}")
    if failed:
        return 1
    print(f"check-hooks self-test: each of the {len(SHAPES)} planted shapes named with its file and line; "
          "the clean tree passes")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    build = sys.argv[1] if len(sys.argv) > 1 else "build/test"
    roots = source_roots(__file__, build)
    return check(os.path.abspath(build), roots)


if __name__ == "__main__":
    sys.exit(main())
