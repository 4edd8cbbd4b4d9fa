"""make_sqlite.py SOURCE.sql OUTPUT: runs the SQL source into a new SQLite database file."""
import os
import sqlite3
import sys


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_sqlite.py SOURCE.sql OUTPUT\n")
        return 2
    source, output = argv[1], argv[2]
    with open(source, encoding="utf-8") as f:
        script = f.read()
    building = output + ".building"
    if os.path.exists(building):
        os.remove(building)
    connection = sqlite3.connect(building)
    try:
        connection.executescript(script)
        connection.commit()
    finally:
        connection.close()
    os.replace(building, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
