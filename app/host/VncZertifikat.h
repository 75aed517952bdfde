#pragma once

#include <string>

namespace zyklora::host {

/// The TLS key and certificate of the panel's VNC server: the engineer's pair when both files
/// are there, else a self-signed pair made once and kept.
class VncZertifikat {
  public:
    struct Ergebnis {
        bool ok = false;
        bool neu = false;  // the pair was made by this call
        std::string fehler;
        /// SHA-256 of the DER certificate, upper-case hex pairs joined by ':' (as
        /// `openssl x509 -fingerprint -sha256` prints it), for viewers to compare.
        std::string fingerabdruck;
    };

    /// Uses `schluessel` and `zertifikat` when both exist: the key must be a regular file of
    /// this process's user that group and others cannot open, the pair must load with GnuTLS
    /// and belong together. When neither exists and `erzeugen` is true, makes a self-signed
    /// pair (ECDSA P-256, 10 years, for 127.0.0.1, ::1, localhost and this machine's name), the
    /// missing folders owner-only (0700), the key 0600. One file without the other is refused,
    /// and nothing is written over an existing file.
    static Ergebnis bereitstellen(const std::string& schluessel, const std::string& zertifikat,
                                  bool erzeugen);
};

}  // namespace zyklora::host
