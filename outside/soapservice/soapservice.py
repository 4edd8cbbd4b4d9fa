#!/usr/bin/env python3
"""Stand-in for the translation web service, on this machine only.

Speaks the service's SOAP 1.2 operations over plain HTTP on a loopback address. Translations,
look-ups and web pages come from a table of canned answers; styles, user dictionaries and the
learning record are stored for real, in files under the storage directory. With --engine, a
sentence the table does not know is translated by that Japanese-to-English text engine (the
suite's textengineJE) instead of coming back as it was sent.

    soapservice.py --storage DIR [--port N] [--canned FILE] [--engine PROGRAM]

Once listening it prints "PORT <n>" on a line of its own on standard output.
"""

import argparse
import html
import os
import plistlib
import re
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SERVICE_PATH = "/Ombrix/Med201602/Service.asmx"
SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
MAX_BODY = 16 * 1024 * 1024

# Service result codes of this stand-in.
OK, BAD_REQUEST, NOT_FOUND, BAD_DOCUMENT, FOREIGN_NAME, EXISTS, UNKNOWN_TEXT = 0, 1, 2, 3, 4, 6, 7


class Fault(Exception):
    pass


def escape(text):
    return html.escape(text, quote=False)


def local(tag):
    return tag.rsplit("}", 1)[-1]


class Canned:
    """Table of canned answers: lines "KIND<TAB>key<TAB>answer..." (see canned.tsv)."""

    def __init__(self, path):
        self.trans, self.alt, self.errors, self.lookup, self.web, self.words = {}, {}, {}, {}, {}, {}
        if not path:
            return
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line or line.startswith("#"):
                    continue
                parts = line.split("\t")
                kind, key = parts[0], self.key(parts[1])
                if kind == "T":
                    self.trans[key] = parts[2]
                elif kind == "A":
                    self.alt[key] = parts[2].split("|")
                elif kind == "E":
                    self.errors[key] = (int(parts[2]), parts[3] if len(parts) > 3 else None)
                elif kind == "L":
                    self.lookup[key] = parts[2]
                elif kind == "W":
                    self.web[parts[1]] = parts[2]
                elif kind == "P":
                    self.words[key] = [a.split(":", 2) for a in parts[2].split("|")]

    @staticmethod
    def key(text):
        # The client sends source text without white space.
        return re.sub(r"\s", "", text)


def split_sentences(text):
    return [s for s in re.findall(r"[^。．？！]+[。．？！]?", text) if s]


class Storage:
    """Files under the storage directory; names are checked before they become paths."""

    NAME = re.compile(r"^[A-Za-z0-9_.\-]{1,200}$")

    def __init__(self, root):
        self.root = root
        self.lock = threading.Lock()
        self.last = 0
        for sub in ("styles", "dictionaries", "learning"):
            os.makedirs(os.path.join(root, sub), mode=0o700, exist_ok=True)

    def path(self, kind, name, suffix):
        if not self.NAME.match(name) or name.startswith("."):
            raise Fault("bad name")
        return os.path.join(self.root, kind, name + suffix)

    def write(self, path, data):
        fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path))
        with os.fdopen(fd, "wb") as f:
            f.write(data.encode("utf-8"))
        os.replace(tmp, path)

    def read(self, path):
        try:
            with open(path, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def stamp(self):
        # Milliseconds since the epoch, strictly increasing.
        self.last = max(int(time.time() * 1000), self.last + 1)
        return str(self.last)


def account_key(serial):
    if not serial or not re.match(r"^[A-Z0-9\-]+$", serial):
        raise Fault("bad account")
    return serial.replace("-", "")


def dictionary_key(serial, ud_name):
    """Maps the three forms of a server dictionary name onto one stored dictionary."""
    name = ud_name or ""
    if not name.startswith("file://"):
        return None
    name = name[len("file://"):].lstrip("/")
    name = re.sub(r"\.(lpuje|jud2)$", "", name)
    if not name.startswith(account_key(serial) + "_"):
        return None
    return name


def entries_of(xml_text):
    root = ET.fromstring(xml_text)
    if local(root.tag) != "DictEntryExportData":
        raise ValueError("not an entry document")
    return root, [e for e in root if local(e.tag) == "Entry"]


def canonical(entry):
    return ET.tostring(entry, encoding="unicode")


EMPTY_DICTIONARY = '<?xml version="1.0" encoding="UTF-8"?><DictEntryExportData version="2.0JE"/>'


class Engine:
    """A Japanese-to-English text engine with textengine's command line: the medical edition's
    configuration, the text as an argument, the result property list in a file of its own."""

    TIMEOUT = 120

    def __init__(self, program):
        self.program = program

    def translate(self, sentence):
        """The engine's first result sentence for the text and its dictionary information, or
        (None, {}) when it fails."""
        with tempfile.TemporaryDirectory() as work:
            result = os.path.join(work, "result.plist")
            try:
                done = subprocess.run([self.program, "-m", "-E", sentence.encode("shift_jis", errors="replace"), "-r", result],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=self.TIMEOUT)
                if done.returncode != 0:
                    return None, {}
                with open(result, "rb") as f:
                    answer = plistlib.load(f)
            except (OSError, subprocess.SubprocessError, plistlib.InvalidFileException, ValueError):
                return None, {}
        sentences = answer.get("Sentence") or []
        info = answer.get("DictInfoJE")
        return (sentences[0] if sentences and isinstance(sentences[0], dict) else None), (info if isinstance(info, dict) else {})


class Service:
    def __init__(self, storage, canned, engine=None):
        self.storage = storage
        self.canned = canned
        self.engine = engine

    # Each operation answers (code, {element: text}) in the order the reply carries them.

    def sentence_record(self, src, rst, ok):
        return {"Src": src, "Rst": rst, "Hd": "", "Dir": False, "Jge": True, "Sts": ok, "PosInf": []}

    def word_record(self, src, rst, alternatives, dictionaries):
        """One word spanning the sentence, with its canned alternatives; their dictionaries go
        into the dictionary information under their ids."""
        alt = []
        for word, ident, *dictionary in alternatives:
            alt.append({"Wd": word, "mID": int(ident)})
            if dictionary:
                dictionaries[ident] = dictionary[0]
        return {"sPtr": 0, "sLen": len(src), "rPtr": 0, "rLen": len(rst), "sPOS": 1, "rPOS": 1, "sGPOS": 1,
                "bLen": len(src), "dID": alt[0]["mID"] if alt else 0, "AltInf": alt}

    def QKOTrans(self, p):
        text = Canned.key(p.get("aStrSourceText", ""))
        if text in self.canned.errors:
            code, message = self.canned.errors[text]
            return code, {"strResult": message}
        records, dictionaries = [], {}
        for sentence in split_sentences(text):
            known = sentence in self.canned.trans
            record = self.sentence_record(sentence, self.canned.trans.get(sentence, sentence), known)
            if sentence in self.canned.words:
                record["PosInf"] = [self.word_record(sentence, record["Rst"], self.canned.words[sentence], dictionaries)]
            elif not known and self.engine:
                translated, info = self.engine.translate(sentence)
                if translated and isinstance(translated.get("Rst"), str):
                    record["Rst"] = translated["Rst"]
                    record["PosInf"] = translated.get("PosInf") or []
                    dictionaries.update({str(k): v for k, v in info.items()})
            records.append(record)
        result = {"Sentence": records, "DictInfoJE": dictionaries if dictionaries else []}
        return OK, {"strResult": plistlib.dumps(result, fmt=plistlib.FMT_XML).decode("utf-8")}

    def QKOTransAlt(self, p):
        text = Canned.key(p.get("aStrSourceText", ""))
        if text in self.canned.errors:
            code, message = self.canned.errors[text]
            return code, {"strResult": message}
        alternatives = self.canned.alt.get(text)
        if alternatives is None:
            return UNKNOWN_TEXT, {"strResult": "no alternatives"}
        result = {"Alternate": [self.sentence_record(text, a, True) for a in alternatives]}
        return OK, {"strResult": plistlib.dumps(result, fmt=plistlib.FMT_XML).decode("utf-8")}

    def learning_path(self, p):
        return self.storage.path("learning", account_key(p.get("strSerialNo")), ".txt")

    def QKOLearningChoice(self, p):
        path = self.learning_path(p)
        fields = [p.get(k, "") for k in ("intStyleNo", "strSrcSentence", "strTrgWord", "lSrcWordStart",
                                         "lSrcWordLen", "lSrcPOS", "lTrgPOS", "lDictID", "lDictWordLen")]
        with self.storage.lock:
            previous = self.storage.read(path) or ""
            self.storage.write(path, previous + "\t".join(f.replace("\t", " ") for f in fields) + "\n")
        return OK, {"rtnMsg": ""}

    def QKOClearLearningDic(self, p):
        path = self.learning_path(p)
        with self.storage.lock:
            if os.path.exists(path):
                os.remove(path)
        return OK, {"rtnMsg": ""}

    def QKOWebTranslate(self, p):
        page = p.get("pageText", "")
        for source, target in self.canned.web.items():
            page = page.replace(source, target)
        return OK, {"strReturn": page}

    def QKOLookUp(self, p):
        query = Canned.key(p.get("strSrcText", ""))
        if query in self.canned.lookup:
            return OK, {"strResult": self.canned.lookup[query]}
        return NOT_FOUND, {"strResult": "no entry"}

    def style_path(self, p):
        return self.storage.path("styles", account_key(p.get("strSerialNo")), ".xml")

    def SetTranStyle(self, p):
        document = p.get("tranStyle", "")
        try:
            root = ET.fromstring(document)
            if local(root.tag) != "Prefs":
                raise ValueError
        except (ET.ParseError, ValueError):
            return BAD_DOCUMENT, {"strResult": "not a style document"}
        with self.storage.lock:
            self.storage.write(self.style_path(p), document)
        return OK, {"strResult": "true"}

    def GetTranStyle(self, p):
        with self.storage.lock:
            document = self.storage.read(self.style_path(p))
        if document is None:
            return NOT_FOUND, {"strResult": "no styles"}
        return OK, {"strResult": document}

    def HasTranStyle(self, p):
        with self.storage.lock:
            present = os.path.exists(self.style_path(p))
        return OK, {"hasStyle": "true" if present else "false"}

    def dictionary_paths(self, p):
        key = dictionary_key(p.get("strSerialNo"), p.get("udName"))
        if key is None:
            return None
        return self.storage.path("dictionaries", key, ".xml"), self.storage.path("dictionaries", key, ".time")

    def QKOCreateUsrDic(self, p):
        paths = self.dictionary_paths(p)
        if paths is None:
            return FOREIGN_NAME, {"rtnMsg": "not a dictionary of this account", "lastUpdate": ""}
        with self.storage.lock:
            if os.path.exists(paths[0]):
                return EXISTS, {"rtnMsg": "dictionary exists", "lastUpdate": ""}
            stamp = self.storage.stamp()
            self.storage.write(paths[0], EMPTY_DICTIONARY)
            self.storage.write(paths[1], stamp)
        return OK, {"rtnMsg": "", "lastUpdate": stamp}

    def QKODeleteUsrDic(self, p):
        paths = self.dictionary_paths(p)
        if paths is None:
            return FOREIGN_NAME, {"rtnMsg": "not a dictionary of this account"}
        with self.storage.lock:
            if not os.path.exists(paths[0]):
                return NOT_FOUND, {"rtnMsg": "no such dictionary"}
            for path in paths:
                if os.path.exists(path):
                    os.remove(path)
        return OK, {"rtnMsg": "deleted"}

    def QKOGetUsrDicLastUpdate(self, p):
        paths = self.dictionary_paths(p)
        if paths is None:
            return FOREIGN_NAME, {"lastUpdate": "not a dictionary of this account"}
        with self.storage.lock:
            stamp = self.storage.read(paths[1])
        if stamp is None:
            return NOT_FOUND, {"lastUpdate": "no such dictionary"}
        return OK, {"lastUpdate": stamp}

    def QKOExportUsrDic(self, p):
        paths = self.dictionary_paths(p)
        if paths is None:
            return FOREIGN_NAME, {"udXml": ""}
        with self.storage.lock:
            document = self.storage.read(paths[0])
        if document is None:
            return NOT_FOUND, {"udXml": ""}
        return OK, {"udXml": document}

    def QKOImportUsrDic(self, p):
        paths = self.dictionary_paths(p)
        if paths is None:
            return FOREIGN_NAME, {"errXml": "not a dictionary of this account", "lastUpdate": ""}
        document = p.get("inUdXml", "")
        try:
            entries_of(document)
        except (ET.ParseError, ValueError) as e:
            return BAD_DOCUMENT, {"errXml": "unreadable dictionary: %s" % e, "lastUpdate": ""}
        with self.storage.lock:
            stamp = self.storage.stamp()
            self.storage.write(paths[0], document)
            self.storage.write(paths[1], stamp)
        return OK, {"errXml": "", "lastUpdate": stamp}

    def QKOUpdateUsrDicEntry(self, p):
        paths = self.dictionary_paths(p)
        if paths is None:
            return FOREIGN_NAME, {"rtnMsg": "not a dictionary of this account", "lastUpdate": ""}
        old_xml, new_xml = p.get("orgUdXml", ""), p.get("newUdXml", "")
        with self.storage.lock:
            stored = self.storage.read(paths[0])
            if stored is None:
                return NOT_FOUND, {"rtnMsg": "no such dictionary", "lastUpdate": ""}
            try:
                root, current = entries_of(stored)
                old = entries_of(old_xml)[1] if old_xml else []
                new = entries_of(new_xml)[1] if new_xml else []
            except (ET.ParseError, ValueError) as e:
                return BAD_DOCUMENT, {"rtnMsg": "unreadable entry: %s" % e, "lastUpdate": ""}
            for entry in old:
                match = [e for e in current if canonical(e) == canonical(entry)]
                if not match:
                    return NOT_FOUND, {"rtnMsg": "no such entry", "lastUpdate": ""}
                root.remove(match[0])
                current.remove(match[0])
            for entry in new:
                root.append(entry)
            stamp = self.storage.stamp()
            self.storage.write(paths[0], '<?xml version="1.0" encoding="UTF-8"?>' + ET.tostring(root, encoding="unicode"))
            self.storage.write(paths[1], stamp)
        return OK, {"rtnMsg": "", "lastUpdate": stamp}

    OPERATIONS = ("QKOTrans", "QKOTransAlt", "QKOLearningChoice", "QKOClearLearningDic", "QKOWebTranslate",
                  "QKOLookUp", "SetTranStyle", "GetTranStyle", "HasTranStyle", "QKOUpdateUsrDicEntry",
                  "QKOExportUsrDic", "QKOImportUsrDic", "QKOGetUsrDicLastUpdate", "QKOCreateUsrDic",
                  "QKODeleteUsrDic")

    def answer(self, body):
        try:
            envelope = ET.fromstring(body)
        except ET.ParseError as e:
            raise Fault("malformed request: %s" % e)
        bodies = [c for c in envelope if local(c.tag) == "Body"]
        if local(envelope.tag) != "Envelope" or not bodies or len(bodies[0]) != 1:
            raise Fault("not a SOAP envelope")
        operation = bodies[0][0]
        name = local(operation.tag)
        if name not in self.OPERATIONS:
            raise Fault("unknown operation " + name)
        namespace = operation.tag[1:].split("}")[0] if operation.tag.startswith("{") else ""
        params = {local(c.tag): (c.text or "") for c in operation}
        code, elements = getattr(self, name)(params)
        ns = ' xmlns="%s"' % namespace if namespace else ""
        parts = ["<%sResult>%d</%sResult>" % (name, code, name)]
        for element, text in elements.items():
            if text is None:
                continue
            parts.append("<%s>%s</%s>" % (element, escape(text), element))
        return ('<?xml version="1.0" encoding="utf-8"?>'
                '<soap:Envelope xmlns:soap="%s"><soap:Body><%sResponse%s>%s</%sResponse></soap:Body></soap:Envelope>'
                % (SOAP12, name, ns, "".join(parts), name))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    service = None

    def log_message(self, format, *args):
        pass

    def reply(self, status, text, content_type="application/soap+xml; charset=utf-8"):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        # The maker's site, for the connection check.
        self.reply(200, "<html><body>Orvantide</body></html>", "text/html; charset=utf-8")

    def do_POST(self):
        if self.path != SERVICE_PATH:
            self.reply(404, "not found", "text/plain")
            return
        length = self.headers.get("Content-Length")
        if length is None or not length.isdigit() or int(length) > MAX_BODY:
            self.reply(411, "length required", "text/plain")
            return
        body = self.rfile.read(int(length))
        try:
            answer = self.service.answer(body)
        except Fault as e:
            fault = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s"><soap:Body><soap:Fault>'
                     '<soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason><soap:Text>%s'
                     '</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>' % (SOAP12, escape(str(e))))
            self.reply(500, fault)
            return
        self.reply(200, answer)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--storage", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--canned", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "canned.tsv"))
    parser.add_argument("--engine", help="a Japanese-to-English text engine for the sentences the table does not know")
    args = parser.parse_args()
    Handler.service = Service(Storage(args.storage), Canned(args.canned), Engine(args.engine) if args.engine else None)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
