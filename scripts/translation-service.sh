#!/usr/bin/env bash
# Runs the stand-in translation service where the sample installation looks for it: on
# 127.0.0.1 at the port of the installation's "ServiceAddress"
# (Library/Application Support/Orvantide/Hesperon/TranslationService.plist), storing styles,
# user dictionaries and learned choices under the user's data folder, and translating the
# Japanese sentences its table does not know with the installation's textengineJE. It runs in
# the foreground until interrupted (Ctrl-C).
#
#   scripts/translation-service.sh [installation root]
#
# The root defaults to $ORVANTIDE_ROOT, else the build's sample installation (build/root).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-${ORVANTIDE_ROOT:-$here/build/root}}
settings="$root/Library/Application Support/Orvantide/Hesperon/TranslationService.plist"
port=$(python3 - "$settings" <<'PY'
import plistlib, sys, urllib.parse
with open(sys.argv[1], "rb") as f:
    address = urllib.parse.urlsplit(plistlib.load(f).get("ServiceAddress", ""))
if address.hostname not in ("127.0.0.1", "localhost") or not address.port:
    sys.exit("%s: the service address is not one of this machine" % sys.argv[1])
print(address.port)
PY
)
engine="$root/Library/Application Support/Orvantide/Hesperon/Modules/textengineJE"
storage=${XDG_DATA_HOME:-$HOME/.local/share}/orvantide/translation-service
mkdir -p "$storage"
chmod 700 "$storage"
export ORVANTIDE_ROOT="$root"
exec python3 "$here/outside/soapservice/soapservice.py" --storage "$storage" --port "$port" --engine "$engine"
