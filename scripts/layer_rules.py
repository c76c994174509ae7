"""The layers' rules (README, "Layout"), read by check-layers.py from the include lines and by
check-layer-deps.py from what the compiler read: one table, so the two checks cannot drift apart."""

# Which folders a part may not reach, by the folder of its file (the first prefix that matches).
FORBIDDEN = [
    ("platform/", ("app/", "station/", "tests/")),
    ("app/lib/", ("app/view/", "app/service/", "app/program/")),
    ("app/service/", ("app/view/", "app/program/")),
    ("app/view/", ("app/program/",)),
    ("station/", ("app/view/", "app/program/")),
]


def forbidden_for(path):
    """The folders a file at this tree-relative path may not reach, or None when no rule applies."""
    return next((banned for prefix, banned in FORBIDDEN if path.startswith(prefix)), None)
