#!/usr/bin/env python3
"""Fails when an include runs back up the layers (docs/layout.md):

  platform/               includes nothing of the application, the station or the tests;
  app/lib/, app/service/  include no screen (app/view/) and nothing of the program's assembly;
  app/lib/                includes no long-running service (app/service/);
  app/view/               includes nothing of the program's assembly (app/program/);
  station/                includes no screen;
  app/                    includes nothing of the station or the tests.

Each include is resolved as the compiler resolves it (a quoted name first beside the including
file, then along the include folders the build gives that part; an angled name along the include
folders only), and the rule is applied to the file it reaches. So every spelling that reaches a
higher layer is caught: "../../view/common/X.h", "lib/../view/X.h", <view/X.h>, <app/lib/X.h>. A
symbolic link is followed to the file it names: a link in app/lib/ to a screen's header (or to its
folder) is the screen's header. An include that reaches no file of the tree is a system header.

Every file of the three parts that the compiler can be handed or can include is read (headers and
sources of every spelling, .inc, .ipp, .hpp and the like), and so is every file of the tree their
includes reach, whatever its folder or name: a header under tools/, tests/ or bench/ that includes
a higher layer is followed, and the file of the part that included it is named, with the header it
came through. An include through a macro (#include SOME_NAME) is refused in app/ and platform/,
and in any header they reach: what it names cannot be read without compiling, and it would pass
here unseen.

The data layer (app/lib/) names no type of the platform's screens either: no `ui::` name and no
`namespace ui` declaration outside comments and texts, so a forward declaration cannot stand in for
the include the rule above refuses.

Below the program's assembly (platform/, app/lib/, app/service/, app/view/) no function is declared
weakly (__attribute__((weak)), [[gnu::weak]], #pragma weak) and no name is looked up in the whole
program (dlsym(RTLD_DEFAULT or RTLD_NEXT, ...), dlopen(nullptr, ...)): either reaches a higher
layer's function without the include or the link the checks above see.

In the data layer and the long-running services (app/lib/, app/service/) no code looks an
application service up (`X::sharedInstance()`, `X::current()`, `X::currentAs<Part>()`, or any of
them taken as a function), however X is qualified (`peers::X`, `Outer::Alias`): a service is handed
the peers it uses when the application object makes it, so a lookup there is a peer reached past its
constructor. The layers' classes of the application object (DataServices, RunningServices) define
the accessors and may; the platform's own singletons (the device, the clock, the HTTP client, the
keychain, store::ObjectStore::defaultStore, ...) are named with a namespace of the platform (one of
its folders' names: device::, foundation::, store::, ...) first and are not the application's
services, but the typed lookup answers the application's layers under any namespace
(`foundation::ServiceHost::currentAs<RunningServices>()`); a definition (`X& X::sharedInstance() {`)
and a call with arguments (`MymoneyModel::current(users)`, a model read with what it is handed) are
no lookup.

Includes that ran back up before this check existed are listed in scripts/layer-exceptions.txt as
file:included-file (both relative to the tree); the list may only shrink: an exception that no
longer occurs must be removed from it too.

  scripts/check-layers.py [ROOT]     check the tree at ROOT (the repository unless given)
  scripts/check-layers.py --self-test
"""
import os
import re
import sys
import tempfile

from layer_rules import INCLUDE_FOLDERS, NO_MACRO_INCLUDES, SOURCE_ENDINGS, Tree, forbidden_for, part_of


def own_violation(tree, including, quote, name, reached):
    """Whether this include is reported against its own file (which has a rule that bans it)."""
    rule = forbidden_for(including)
    return bool(rule) and reached.startswith(rule) and \
        tree.resolve(including, part_of(including), quote, name) == reached


def check_file(tree, source):
    """What one file of a checked part reaches that it may not: 'file:header' entries for a
    higher layer's header, 'file:#include NAME' for an include through a macro; each with the
    headers it came through (empty when the file includes it itself)."""
    rule = forbidden_for(source)
    part = part_of(source)
    found = {}
    seen = {source}
    pending = [(source, ())]
    while pending:
        current, through = pending.pop()
        literal, macros = tree.read(current)
        for name in macros:
            # Named on the file that holds it where macros are refused there, else on the file
            # of those parts that reached it.
            if current.startswith(NO_MACRO_INCLUDES):
                found.setdefault(f"{current}:#include {name}", ())
            elif source.startswith(NO_MACRO_INCLUDES):
                found.setdefault(f"{source}:#include {name}", through)
        for quote, name in literal:
            reached = tree.resolve(current, part, quote, name)
            if not reached:
                continue
            if rule and reached.startswith(rule):
                # A file of a checked part that includes it itself is named on its own.
                if current == source or not own_violation(tree, current, quote, name, reached):
                    found.setdefault(f"{source}:{reached}", through)
                continue
            if reached not in seen:
                seen.add(reached)
                pending.append((reached, through + (reached,)))
    return found


# The part that names no screen type, and what naming one looks like once comments and texts are gone.
NO_SCREEN_NAMES = "app/lib/"
SCREEN_NAME = re.compile(r"\bui\s*::|\bnamespace\s+ui\b")
COMMENT_OR_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_of(root, top):
    """(tree-relative path, code without comments and texts) of each source file under `top`."""
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for file in sorted(files):
            if not file.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as f:
                yield os.path.relpath(path, root).replace(os.sep, "/"), COMMENT_OR_TEXT.sub(" ", f.read())


def screen_names(root):
    """'file:names ui::' for each data-layer file that names a type of the platform's screens."""
    return {rel + ":names ui::" for rel, code in code_of(root, NO_SCREEN_NAMES) if SCREEN_NAME.search(code)}


# The layers with a layer above them in the program: each is linked alone with what it may use, so a
# call up leaves an undefined symbol and fails the build. A weak declaration links without its
# function (and calls it once a higher layer defines it), and a look-up in the whole program by name
# finds a higher layer's function at run time: both reach up where the link cannot see it.
LOWER_LAYERS = ("platform/", "app/lib/", "app/service/", "app/view/")
ATTRIBUTE = re.compile(r"\b__attribute__\s*\(")
WEAK_WORD = re.compile(r"\b(?:__weak__|weak)\b")
WEAK_FORMS = re.compile(r"\[\[[^\]]*\b(?:gnu|clang)\s*::\s*(?:__weak__|weak)\b|^[ \t]*#[ \t]*pragma[ \t]+weak\b", re.M)
WHOLE_PROGRAM_LOOKUP = re.compile(r"\b(?:dlsym|dlvsym)\s*\(\s*(?:RTLD_DEFAULT|RTLD_NEXT|\(\s*void\s*\*\s*\)\s*0|"
                                  r"nullptr|NULL|0)\s*,|\bdlopen\s*\(\s*(?:nullptr|NULL|0)\s*,")


def attribute_lists(code):
    """The text inside each __attribute__((...)), its parentheses balanced."""
    for match in ATTRIBUTE.finditer(code):
        depth, at = 1, match.end()
        while depth and at < len(code):
            depth += {"(": 1, ")": -1}.get(code[at], 0)
            at += 1
        yield code[match.end():at]


def reaches_up_unlinked(root):
    """'file:weak declaration' and 'file:looks a name up in the whole program' for each file of a
    lower layer that reaches past what its library links."""
    found = set()
    for top in LOWER_LAYERS:
        for rel, code in code_of(root, top):
            if WEAK_FORMS.search(code) or any(WEAK_WORD.search(a) for a in attribute_lists(code)):
                found.add(rel + ":weak declaration")
            if WHOLE_PROGRAM_LOOKUP.search(code):
                found.add(rel + ":looks a name up in the whole program")
    return found


# Where no application service is looked up, and the files that may: the layers' classes of the
# application object, which define every accessor of their layer.
NO_LOOKUPS = ("app/lib/", "app/service/")
ACCESSOR_FILES = {"app/lib/DataCenter/DataServices.h", "app/lib/DataCenter/DataServices.cpp",
                  "app/service/RunningServices.h", "app/service/RunningServices.cpp"}
# `X::sharedInstance`, `X::current` or `X::currentAs` with the whole qualified name before it (from
# the global namespace or not), and what follows it.
LOOKUP = re.compile(r"(?<![\w:])(?:::\s*)?((?:[A-Za-z_]\w*\s*::\s*)+)(sharedInstance|currentAs|current)\b")
# The typed lookup answers the application's own layers whatever namespace names the host it asks.
TYPED_LOOKUP = "currentAs"
TEMPLATE_ARGUMENTS = re.compile(r"\s*<")
DEFINITION = re.compile(r"\s*\(\s*\)\s*(?:const\s*)?(?:noexcept\s*)?\{")
CALL_WITH_ARGUMENTS = re.compile(r"\s*\(\s*[^)\s]")


def platform_namespaces(root):
    """The platform's namespaces: each part of the platform (a folder of platform/) is named by one."""
    top = os.path.join(root, "platform")
    if not os.path.isdir(top):
        return set()
    return {name for name in os.listdir(top) if os.path.isdir(os.path.join(top, name))}


def after_template_arguments(rest):
    """What follows `<...>` at the start of `rest` (its brackets balanced), or `rest` without any."""
    match = TEMPLATE_ARGUMENTS.match(rest)
    if not match:
        return rest
    depth, at = 1, match.end()
    while depth and at < len(rest):
        depth += {"<": 1, ">": -1}.get(rest[at], 0)
        at += 1
    return rest[at:]


def service_lookups(root):
    """'file:looks up X::name' for each lookup of an application service in the data layer and the
    long-running services, outside the files that define the accessors. A name qualified by a
    namespace is the platform's own singleton only when its first namespace is the platform's; the
    typed lookup is one under any namespace."""
    platform = platform_namespaces(root)
    found = set()
    for top in NO_LOOKUPS:
        for rel, code in code_of(root, top):
            if rel in ACCESSOR_FILES:
                continue
            for match in LOOKUP.finditer(code):
                scopes = [part.strip() for part in match.group(1).split("::") if part.strip()]
                name = match.group(2)
                if name != TYPED_LOOKUP and len(scopes) > 1 and scopes[0] in platform:
                    continue
                rest = after_template_arguments(code[match.end():])
                if DEFINITION.match(rest) or CALL_WITH_ARGUMENTS.match(rest):
                    continue
                found.add(f"{rel}:looks up {'::'.join(scopes)}::{name}")
    return found


def violations(root, detail=None):
    """Every 'file:header' (or 'file:#include NAME') entry of the tree; `detail`, when given, is
    filled with the headers each came through."""
    tree = Tree(root)
    found = set()
    for top in INCLUDE_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for file in sorted(files):
                if not file.endswith(SOURCE_ENDINGS):
                    continue
                source = os.path.relpath(os.path.join(folder, file), root).replace(os.sep, "/")
                for key, through in check_file(tree, source).items():
                    found.add(key)
                    if detail is not None and through:
                        detail[key] = through
    return found | screen_names(root) | reaches_up_unlinked(root) | service_lookups(root)


def read_exceptions(path):
    if not os.path.isfile(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def check(root):
    detail = {}
    found = violations(root, detail)
    excused = read_exceptions(os.path.join(root, "scripts/layer-exceptions.txt"))
    status = 0
    new = sorted(found - excused)
    if new:
        print("check-layers: includes that run back up the layers, go through a macro, or a screen type the data "
              "layer names (file:header), weak declarations or look-ups by name that reach up unlinked, and "
              "application services looked up in the data layer or the long-running services:")
        for line in new:
            through = detail.get(line)
            print("  " + line + (f"  (through {' -> '.join(through)})" if through else ""))
        status = 1
    gone = sorted(excused - found)
    if gone:
        print("check-layers: these exceptions no longer occur; remove them from scripts/layer-exceptions.txt:")
        for line in gone:
            print("  " + line)
        status = 1
    return status


def self_test():
    """Every spelling that reaches a higher layer is caught, through whatever header of whatever
    folder or name; includes through a macro are refused; lawful includes are not."""
    files = {
        "app/view/common/AlertTool.h": "",
        "app/service/AudioService.h": "",
        "app/lib/DataCenter/Model.h": "",
        "app/lib/DataCenter/Relative.cpp": '#include "../../view/common/AlertTool.h"\n',
        "app/lib/DataCenter/Dotted.cpp": '#include "lib/../view/common/AlertTool.h"\n',
        "app/lib/DataCenter/Angled.cpp": "#include <view/common/AlertTool.h>\n",
        "app/lib/DataCenter/Service.cpp": '  #  include "service/AudioService.h"\n',
        "app/lib/DataCenter/Fine.cpp": '#include "lib/DataCenter/Model.h"\n#include "Model.h"\n#include <string>\n',
        "app/service/Fine.cpp": '#include "lib/DataCenter/Model.h"\n',
        "app/view/common/Fine.cpp": '#include "service/AudioService.h"\n#include "view/common/AlertTool.h"\n',
        "app/program/JumpService.h": "",
        "app/program/Fine.cpp": '#include "program/JumpService.h"\n#include "view/common/AlertTool.h"\n',
        "app/view/news/Up.cpp": '#include "../../program/JumpService.h"\n',
        "platform/ui/Up.cpp": "#include <app/lib/DataCenter/Model.h>\n",
        "platform/ui/Fine.h": "",
        "platform/ui/Fine.cpp": '#include "Fine.h"\n#include "platform/ui/Fine.h"\n',
        "station/Screen.cpp": '#include "app/view/common/AlertTool.h"\n',
        # Relay headers outside the checked parts: the file that included them is named.
        "tools/relay/Relay.h": '#include "app/lib/DataCenter/Model.h"\n',
        "platform/ui/Relayed.cpp": '#include "tools/relay/Relay.h"\n',
        "tools/support/Relay.hpp": '#include "Deeper.ipp"\n',
        "tools/support/Deeper.ipp": '#include "view/common/AlertTool.h"\n',
        "app/lib/DataCenter/ViaTools.cpp": '#include "tools/support/Relay.hpp"\n',
        "bench/Relay.h": '#include "../app/program/JumpService.h"\n',
        "app/view/news/ViaBench.cpp": '#include <bench/Relay.h>\n',
        "tools/relay/Fine.h": '#include "platform/ui/Fine.h"\n',
        "platform/ui/FineRelay.cpp": '#include "tools/relay/Fine.h"\n',
        # Fragments of other names are read as headers are, in the parts and out of them.
        "app/lib/DataCenter/Table.inc": '#include "service/AudioService.h"\n',
        "app/lib/DataCenter/UsesTable.cpp": '#include "Table.inc"\n',
        "tools/imagegen/Pictures.def": '#include "app/view/common/AlertTool.h"\n',
        "platform/ui/Pictures.cpp": '#include "tools/imagegen/Pictures.def"\n',
        "app/service/Body.ipp": '#include "view/common/AlertTool.h"\n',
        # Includes through a macro, in the parts and in a header they reach.
        "platform/ui/Macro.cpp": '#define HEADER "app/lib/DataCenter/Model.h"\n#include HEADER\n',
        "app/view/news/Macro.h": "#  include TVAPP_HEADER(news)\n",
        "tools/relay/Macro.h": "#include_next NEXT_HEADER\n",
        "app/program/ViaMacro.cpp": '#include "tools/relay/Macro.h"\n',
        "tests/support/Macro.h": "#include OTHER_HEADER\n",
        # The data layer neither includes the screens' platform nor names its types; a comment or a
        # text may mention them.
        "app/lib/DataCenter/Draws.cpp": '#include "platform/ui/Fine.h"\n',
        "app/lib/DataCenter/Declares.h": "namespace ui {\nclass Image;\n}\n",
        "app/lib/DataCenter/Names.h": "void show(ui :: Image& image);\n",
        "app/lib/DataCenter/Mentions.h": '// not a ui::Image here\n/* nor ui::View */\nconst char* k = "ui::Image";\n',
        # A lower layer neither declares a function weakly (the link of the layer alone would not
        # miss it) nor looks one up by name in the whole program; the program's assembly may, and
        # a comment or a text may mention either.
        "app/lib/DataCenter/WeakAttribute.h": "__attribute__ ((visibility(\"default\"), weak)) void showAlert();\n",
        "app/service/WeakStandard.cpp": "[[gnu::weak]] void presentScreen(int tag);\n",
        "app/lib/DataCenter/WeakPragma.cpp": "void presentScreen(int);\n  #  pragma weak presentScreen\n",
        "platform/ui/WeakAlias.cpp": "extern void hook() __attribute__((__weak__));\n",
        "app/lib/DataCenter/Lookup.cpp": '#include <dlfcn.h>\nauto f = dlsym(RTLD_DEFAULT, "showAlert");\n',
        "app/service/LookupNext.cpp": 'auto g = dlsym( RTLD_NEXT ,"presentScreen");\n',
        "app/view/news/LookupSelf.cpp": 'void* self = dlopen(nullptr, RTLD_NOW);\n',
        "app/lib/DataCenter/NotWeak.h": "__attribute__((unused)) static int weak = 0;\n"
                                        "std::weak_ptr<int> held; // __attribute__((weak))\n"
                                        'const char* k = "dlsym(RTLD_DEFAULT, x)";\n'
                                        "void* lib = dlopen(\"libtvapp_web.so\", RTLD_NOW);\n"
                                        "void* entry = dlsym(lib, \"make\");\n",
        "app/program/Weak.cpp": "[[gnu::weak]] void optional();\nauto h = dlsym(RTLD_DEFAULT, \"x\");\n",
        # The data layer and the long-running services look no application service up, however
        # spelled; the layers' classes define the accessors, a definition and a call with arguments
        # are no lookup, the platform's singletons are named with their namespaces, and a screen, a
        # comment or a text may.
        "app/service/message/Peer.cpp": "void f() { auto& r = ChatRecords::sharedInstance(); }\n",
        "app/lib/DataCenter/Layer.cpp": "auto& s = DataServices :: current ().config();\n",
        "app/lib/DataCenter/Global.cpp": "auto& u = ::UserService::sharedInstance();\n",
        "app/service/Taken.cpp": "auto lazy = make(&StatisticsService::sharedInstance);\n",
        "app/service/message/Typed.cpp": "auto& r = RunningServices::currentAs<RunningServices>().chatRecords();\n",
        "app/service/message/HostTyped.cpp": "auto& s = foundation :: ServiceHost::currentAs< RunningServices >();\n",
        "app/lib/DataCenter/Nested.cpp": "using Peers = Outer;\nauto& r = Peers::Records::sharedInstance();\n",
        "app/service/message/Named.cpp": "auto& r = peers::ChatRecords::sharedInstance();\n",
        # The platform's parts, whose folders name its namespaces.
        "platform/device/Device.h": "",
        "platform/store/ObjectStore.h": "",
        "platform/net/HttpClient.h": "",
        "platform/foundation/ServiceHost.h": "",
        "platform/media/AudioSession.h": "",
        "app/lib/DataCenter/NoLookup.cpp": "Peer& Peer::sharedInstance() { return peer; }\n"
                                           "Model::Ptr Model::current(UserService& users) { return {}; }\n"
                                           "auto m = MymoneyModel::current(users);\n"
                                           "auto& d = device::Device::current();\n"
                                           "auto& s = store::ObjectStore::defaultStore();\n"
                                           "auto& a = media::AudioSession::sharedInstance();\n"
                                           "double t = ::foundation::Clock::current().now();\n"
                                           "template <class P> P& In::currentAs() { return p; }\n"
                                           "auto& k = ::store::Keychain::shared(); auto& h = net::HttpClient::shared();\n"
                                           "// ChatRecords::sharedInstance() in a comment\n"
                                           'const char* k = "DataServices::current()";\n',
        "app/lib/DataCenter/DataServices.cpp": "Peer& Peer::sharedInstance() { return DataServices::current().peer(); }\n",
        "app/view/news/Looks.cpp": "auto& r = ChatRecords::sharedInstance();\n",
        # No part of the application reaches the station or the tests, whatever its folder.
        "station/Routes.h": "",
        "tests/support/Fake.h": "",
        "app/service/Station.cpp": '#include "station/Routes.h"\n',
        "app/main.cpp": '#include <station/Routes.h>\n#include "tests/support/Fake.h"\n',
        "app/lib/DataCenter/Tests.cpp": '#include "../../../tests/support/Fake.h"\n',
        # A symbolic link is judged by the file it names: one to a screen's header, one to its folder.
        "app/lib/DataCenter/ViaLink.cpp": '#include "Link.h"\n',
        "app/lib/DataCenter/ViaFolderLink.cpp": '#include "lib/Screens/AlertTool.h"\n',
    }
    links = {
        "app/lib/DataCenter/Link.h": "../../view/common/AlertTool.h",
        "app/lib/Screens": "../view/common",
    }
    expected = {
        "app/lib/DataCenter/Relative.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Dotted.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Angled.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/Service.cpp:app/service/AudioService.h",
        "platform/ui/Up.cpp:app/lib/DataCenter/Model.h",
        "app/view/news/Up.cpp:app/program/JumpService.h",
        "station/Screen.cpp:app/view/common/AlertTool.h",
        "platform/ui/Relayed.cpp:app/lib/DataCenter/Model.h",
        "app/lib/DataCenter/ViaTools.cpp:app/view/common/AlertTool.h",
        "app/view/news/ViaBench.cpp:app/program/JumpService.h",
        "app/lib/DataCenter/Table.inc:app/service/AudioService.h",
        "platform/ui/Pictures.cpp:app/view/common/AlertTool.h",
        "app/service/Body.ipp:app/view/common/AlertTool.h",
        "platform/ui/Macro.cpp:#include HEADER",
        "app/view/news/Macro.h:#include TVAPP_HEADER",
        "app/program/ViaMacro.cpp:#include NEXT_HEADER",
        "app/lib/DataCenter/Draws.cpp:platform/ui/Fine.h",
        "app/lib/DataCenter/Declares.h:names ui::",
        "app/lib/DataCenter/Names.h:names ui::",
        "app/service/Station.cpp:station/Routes.h",
        "app/main.cpp:station/Routes.h",
        "app/main.cpp:tests/support/Fake.h",
        "app/lib/DataCenter/Tests.cpp:tests/support/Fake.h",
        "app/lib/DataCenter/ViaLink.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/ViaFolderLink.cpp:app/view/common/AlertTool.h",
        "app/lib/DataCenter/WeakAttribute.h:weak declaration",
        "app/service/WeakStandard.cpp:weak declaration",
        "app/lib/DataCenter/WeakPragma.cpp:weak declaration",
        "platform/ui/WeakAlias.cpp:weak declaration",
        "app/lib/DataCenter/Lookup.cpp:looks a name up in the whole program",
        "app/service/LookupNext.cpp:looks a name up in the whole program",
        "app/view/news/LookupSelf.cpp:looks a name up in the whole program",
        "app/service/message/Peer.cpp:looks up ChatRecords::sharedInstance",
        "app/lib/DataCenter/Layer.cpp:looks up DataServices::current",
        "app/lib/DataCenter/Global.cpp:looks up UserService::sharedInstance",
        "app/service/Taken.cpp:looks up StatisticsService::sharedInstance",
        "app/service/message/Typed.cpp:looks up RunningServices::currentAs",
        "app/service/message/HostTyped.cpp:looks up foundation::ServiceHost::currentAs",
        "app/lib/DataCenter/Nested.cpp:looks up Peers::Records::sharedInstance",
        "app/service/message/Named.cpp:looks up peers::ChatRecords::sharedInstance",
    }
    expected_through = {
        "platform/ui/Relayed.cpp:app/lib/DataCenter/Model.h": ("tools/relay/Relay.h",),
        "app/lib/DataCenter/ViaTools.cpp:app/view/common/AlertTool.h": ("tools/support/Relay.hpp",
                                                                          "tools/support/Deeper.ipp"),
        "app/program/ViaMacro.cpp:#include NEXT_HEADER": ("tools/relay/Macro.h",),
    }
    detail = {}
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        for path, target in links.items():
            os.symlink(target, os.path.join(root, path))
        found = violations(root, detail)
    status = 0
    if found != expected:
        print("check-layers self-test failed")
        print("  missed: " + ", ".join(sorted(expected - found)))
        print("  wrongly found: " + ", ".join(sorted(found - expected)))
        status = 1
    for key, through in expected_through.items():
        if detail.get(key) != through:
            print(f"check-layers self-test failed: {key} should name the way through {through}, named {detail.get(key)}")
            status = 1
    return status


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    sys.exit(check(os.path.normpath(root)))
