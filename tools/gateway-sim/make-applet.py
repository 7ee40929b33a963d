#!/usr/bin/env python3
"""Writes the simulator's live-update demo files in data/applet/ and the
setup manager's folder data/objects/quovane400/zsetupmgr/, and signs what
the client trusts with the demo publisher key.

The key pair is a demo pair for the simulator and the tests only: its
private half is signing/demo-publisher-key.pem (made here when missing), its
public half is tests/fixtures/components/demo-publisher.pem, which the
client trusts when the setting "ComponentPublisherKey" names it. Run this
again after changing a demo file.

What is signed, and how a file is bound to its name and version:

- The package description "<application>.pkt" (the same text as QVDEMO.pkt
  and QUOVANE400.pkt) carries a detached signature "<application>.pkt.sig"
  (SHA-256, the publisher key). It keeps the packet's INI keys
  ([SezioneSetup] with Componenti; per component NomeFile, FileVersion,
  CreationDate, DimensioneFile) and adds:
    * SHA256=<64 hex digits> in every file's section: the client and
      qv400up take a file only when its size is DimensioneFile and its
      SHA-256 is this one, so the publisher's bytes of one file are never
      taken under another name;
    * sections for the files outside the component list, in the same form:
      [RENUVO] (the live-update program, RENUVO.EXE) and [QVMVIEWER] (a
      component the client fetches by its registration name);
    * [CHECK_VERSION]: the numbers of the version files, Versione (what
      RV.VER says, the live-update program) and one key per application
      (what quovane400.ver says, the client). The client reads these numbers
      here only; the unsigned RV.VER and quovane400.ver stay for older
      readers. A number lower than the installed one is refused as a
      downgrade.
  The component files themselves carry no signature of their own.
- QSMAILAGNT.EXE is served but described nowhere: the client must refuse it.
- The German language pack QV400DEU.QM (a Qt translation file of the
  client's numbered messages, context "messages", source text the number)
  carries its own detached signature QV400DEU.QM.sig: the client loads a
  pack only while its signature verifies.
- The host catalog zsetupmgr/catalog.xml gives every COMPONENT its Size and
  a SHA256 attribute and carries a detached signature catalog.xml.sig; the
  client version file of that folder, quovane400.ver, is signed the same
  way (quovane400.ver.sig).
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
APPLET = os.path.join(HERE, "data", "applet")
SETUP = os.path.join(HERE, "data", "objects", "quovane400", "zsetupmgr")
PRIVATE = os.path.join(HERE, "signing", "demo-publisher-key.pem")
PUBLIC = os.path.join(ROOT, "tests", "fixtures", "components", "demo-publisher.pem")

# The numbers the version files announce (and the description signs).
UPDATER_NUMBER = 1
CLIENT_NUMBERS = {"QUOVANE400": 0, "QVDEMO": 0}

TEXT_FILES = {
    "QV400ENG.DLL": "Quovane400 demo component: language library 5.0.0.8.\n",
    "QVNOTES.DAT": "Quovane400 demo component: release notes 5.0.0.8.\n",
    # Stands for the live-update program on the gateway; the client places
    # it as qv400up only when it is the description's RENUVO.
    "RENUVO.EXE": "#!/bin/sh\n# Quovane400 demo: the gateway's live-update program.\nexit 0\n",
}

# The package description: components (qv400up updates them), then the
# files outside the list. Each entry: section, file, version, creation date.
COMPONENTS = [
    ("QV400ENG", "QV400ENG.DLL", "5.0.0.8", "20261201120000"),
    ("QVNOTES", "QVNOTES.DAT", "5.0.0.8", "20261201120000"),
    ("TX16", "TX16RES.PKG", "1.10.0.0", "20261201120000"),
]
STANDALONE = [
    ("RENUVO", "RENUVO.EXE", "1.0.0.1", "20261201120000"),
    ("QVMVIEWER", "QVMVIEWER.EXE", "5.0.0.8", "20261201120000"),
]
DESCRIPTIONS = ["QVDEMO.pkt", "QUOVANE400.pkt"]

# The host catalog of the setup manager's folder.
CATALOG = """<?xml version="1.0" encoding="UTF-8"?>
<CATALOG Version="7">
  <MENU>
    <NODE NAME="QUOVANE" ENGLISH="Quovane Applications" ITALIANO="Applicazioni Quovane"/>
  </MENU>
  <COMPONENT Name="QV400UP" Type="1" Filename="QV400UP.EXE" FileVersion="5.0.0.1" Description="Live update"
             RemotePath="/quovane400/zsetupmgr" Size="{size:QV400UP.EXE}" SHA256="{sha:QV400UP.EXE}"/>
  <COMPONENT Name="QVNOTIFYAGENT" Type="1" Filename="QVNOTIFYAGENT.EXE" FileVersion="5.0.0.3"
             Description="Notification agent" RemotePath="/quovane400/zsetupmgr" Size="{size:QVNOTIFYAGENT.EXE}"
             SHA256="{sha:QVNOTIFYAGENT.EXE}"/>
</CATALOG>
"""


# The German pack: the client's messages a user meets first in German.
GERMAN_PACK = "QV400DEU.QM"
GERMAN_MESSAGES = {
    2238: "Starten Sie die Anwendung neu.",
    57369: "Bitte eine Option auswählen.",
    57370: "Starten Sie die Anwendung neu, um die neuen Einstellungen zu aktivieren.",
}


def lrelease():
    for name in ("lrelease", "lrelease-qt6", "/usr/lib/qt6/bin/lrelease", "/usr/lib/qt6/libexec/lrelease"):
        found = shutil.which(name) or (name if os.path.isfile(name) else None)
        if found:
            return found
    raise SystemExit("lrelease (Qt linguist tools) is needed to write the language pack")


def write_language_pack(path, language, messages):
    """A Qt translation file of numbered messages."""
    ts = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>',
          '<TS version="2.1" language="%s">' % language, "<context>", "<name>messages</name>"]
    for number, text in sorted(messages.items()):
        ts.append("<message><source>%d</source><translation>%s</translation></message>" % (number, escape(text)))
    ts += ["</context>", "</TS>", ""]
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "pack.ts")
        with open(source, "w", encoding="utf-8") as f:
            f.write("\n".join(ts))
        subprocess.run([lrelease(), "-silent", source, "-qm", path], check=True)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def sign(path):
    subprocess.run(["openssl", "dgst", "-sha256", "-sign", PRIVATE, "-out", path + ".sig", path], check=True)


def write_package(path):
    """The text control's resource package: a ZIP archive with its version."""
    entries = [
        ("version.txt", "1.10.000\n"),
        ("TX4OLE16.OCX", "Quovane400 demo: word-processing control.\n"),
        ("TX16RES.DAT", "Quovane400 demo: word-processing control resources.\n"),
    ]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 12, 1, 12, 0, 0))
            info.external_attr = 0o644 << 16
            z.writestr(info, text)


def file_section(section, name, version, date):
    path = os.path.join(APPLET, name)
    return ("\n[%s]\nNomeFile=%s\nFileVersion=%s\nCreationDate=%s\nDimensioneFile=%d\nSHA256=%s\n"
            % (section, name, version, date, os.path.getsize(path), sha256(path)))


def description():
    text = ("[SezioneSetup]\n"
            "CodiceProdotto=QVDEMO\n"
            "DescrizioneProdotto=Quovane400 demo\n"
            "NomeFile=QUOVANE400.EXE\n"
            "NumeroDischi=1\n"
            "Componenti=%s\n" % ";".join(c[0] for c in COMPONENTS))
    for entry in COMPONENTS + STANDALONE:
        text += file_section(*entry)
    text += "\n[CHECK_VERSION]\nVersione=%d\n" % UPDATER_NUMBER
    for application, number in CLIENT_NUMBERS.items():
        text += "%s=%d\n" % (application, number)
    return text


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    if not os.path.exists(PRIVATE):
        subprocess.run(["openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", PRIVATE],
                       check=True)
        subprocess.run(["openssl", "ec", "-in", PRIVATE, "-pubout", "-out", PUBLIC], check=True)
    for name, text in TEXT_FILES.items():
        write(os.path.join(APPLET, name), text)
    write_package(os.path.join(APPLET, "TX16RES.PKG"))
    # The unsigned version files, for older readers.
    write(os.path.join(APPLET, "RV.VER"), "[CHECK_VERSION]\nVersione=%d\n" % UPDATER_NUMBER)
    write(os.path.join(APPLET, "quovane400.ver"),
          "[CHECK_VERSION]\n" + "".join("%s=%d\n" % kv for kv in CLIENT_NUMBERS.items()))
    # The files carry no signature of their own any more: the description
    # binds them.
    for folder in (APPLET, SETUP):
        for name in os.listdir(folder):
            if name.endswith(".sig"):
                os.remove(os.path.join(folder, name))
    write_language_pack(os.path.join(APPLET, GERMAN_PACK), "de_DE", GERMAN_MESSAGES)
    sign(os.path.join(APPLET, GERMAN_PACK))
    text = description()
    for name in DESCRIPTIONS:
        write(os.path.join(APPLET, name), text)
        sign(os.path.join(APPLET, name))

    catalog = CATALOG
    for name in ("QV400UP.EXE", "QVNOTIFYAGENT.EXE"):
        path = os.path.join(SETUP, name)
        catalog = catalog.replace("{size:%s}" % name, str(os.path.getsize(path)))
        catalog = catalog.replace("{sha:%s}" % name, sha256(path))
    write(os.path.join(SETUP, "catalog.xml"), catalog)
    sign(os.path.join(SETUP, "catalog.xml"))
    sign(os.path.join(SETUP, "quovane400.ver"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
