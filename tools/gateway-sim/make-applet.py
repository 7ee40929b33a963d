#!/usr/bin/env python3
"""Writes the simulator's live-update demo files in data/applet/ and signs
them with the demo publisher key.

The key pair is a demo pair for the simulator and the tests only: its
private half is signing/demo-publisher-key.pem (made here when missing), its
public half is tests/fixtures/components/demo-publisher.pem, which the
client trusts when the setting "ComponentPublisherKey" names it. Run this
again after changing a demo file; QSMAILAGNT.EXE keeps the signature of
another key on purpose (the client must refuse it).
"""
import os
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
APPLET = os.path.join(HERE, "data", "applet")
PRIVATE = os.path.join(HERE, "signing", "demo-publisher-key.pem")
PUBLIC = os.path.join(ROOT, "tests", "fixtures", "components", "demo-publisher.pem")

TEXT_FILES = {
    # The live-update program's and the client's version numbers: the client
    # is not updated unless the gateway's number is raised.
    "RV.VER": "[CHECK_VERSION]\nVersione=1\n",
    "quovane400.ver": "[CHECK_VERSION]\nQUOVANE400=0\nQVDEMO=0\n",
    "QVDEMO.pkt": (
        "[SezioneSetup]\n"
        "CodiceProdotto=QVDEMO\n"
        "DescrizioneProdotto=Quovane400 demo\n"
        "NomeFile=QUOVANE400.EXE\n"
        "NumeroDischi=1\n"
        "Componenti=QV400ENG;QVNOTES;TX16\n"
        "\n[QV400ENG]\nNomeFile=QV400ENG.DLL\nFileVersion=5.0.0.8\nCreationDate=20261201120000\nDimensioneFile={QV400ENG.DLL}\n"
        "\n[QVNOTES]\nNomeFile=QVNOTES.DAT\nFileVersion=5.0.0.8\nCreationDate=20261201120000\nDimensioneFile={QVNOTES.DAT}\n"
        "\n[TX16]\nNomeFile=TX16RES.PKG\nFileVersion=1.10.0.0\nCreationDate=20261201120000\nDimensioneFile={TX16RES.PKG}\n"
    ),
    "QV400ENG.DLL": "Quovane400 demo component: language library 5.0.0.8.\n",
    "QVNOTES.DAT": "Quovane400 demo component: release notes 5.0.0.8.\n",
    # Stands for the live-update program on the gateway; the client places
    # it as qv400up only after its signature was verified.
    "RENUVO.EXE": "#!/bin/sh\n# Quovane400 demo: the gateway's live-update program.\nexit 0\n",
}
SIGNED = ["RENUVO.EXE", "QV400ENG.DLL", "QVNOTES.DAT", "TX16RES.PKG", "QVMVIEWER.EXE"]
# The package description decides what is fetched: it is signed too.
DESCRIPTIONS = ["QVDEMO.pkt", "QUOVANE400.pkt"]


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


def main():
    if not os.path.exists(PRIVATE):
        subprocess.run(["openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", PRIVATE],
                       check=True)
        subprocess.run(["openssl", "ec", "-in", PRIVATE, "-pubout", "-out", PUBLIC], check=True)
    for name in ("QV400ENG.DLL", "QVNOTES.DAT", "RENUVO.EXE"):
        with open(os.path.join(APPLET, name), "w") as f:
            f.write(TEXT_FILES[name])
    write_package(os.path.join(APPLET, "TX16RES.PKG"))
    sizes = {n: os.path.getsize(os.path.join(APPLET, n)) for n in SIGNED}
    # The client names its package after its application: the demo's and
    # the client's own name get the same description.
    TEXT_FILES["QUOVANE400.pkt"] = TEXT_FILES["QVDEMO.pkt"]
    for name in ("RV.VER", "quovane400.ver", "QVDEMO.pkt", "QUOVANE400.pkt"):
        text = TEXT_FILES[name]
        for n, s in sizes.items():
            text = text.replace("{%s}" % n, str(s))
        with open(os.path.join(APPLET, name), "w") as f:
            f.write(text)
    for name in SIGNED + DESCRIPTIONS:
        path = os.path.join(APPLET, name)
        subprocess.run(["openssl", "dgst", "-sha256", "-sign", PRIVATE, "-out", path + ".sig", path], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
