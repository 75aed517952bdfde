/*
 * Gets the TLS key and certificate ready and reports their fingerprint or an error text.
 * `bereitstellen` first looks at which of the two paths are taken. If both are, `verwenden` reads
 * and checks them; if neither is and making is allowed, `paarMachen` builds a pair in memory,
 * which is written out and then goes through the same `verwenden`. Exactly one present is an
 * error. The success flag is set only after the last check, and the GnuTLS handles sit in owning
 * pointers, so an early return frees them.
 */
#include "app/host/VncZertifikat.h"

#include <gnutls/gnutls.h>
#include <gnutls/crypto.h>
#include <gnutls/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/host/Geheimdatei.h"

namespace zyklora::host {

namespace {

// GnuTLS handles are themselves pointers, hence the `remove_pointer_t` in the aliases below. A raw
// handle is wrapped only after its init call has succeeded, so the deleter does not meet a
// half-made one.
struct ZertifikatFrei {
    void operator()(gnutls_x509_crt_t z) const { gnutls_x509_crt_deinit(z); }
};
struct SchluesselFrei {
    void operator()(gnutls_x509_privkey_t s) const { gnutls_x509_privkey_deinit(s); }
};
struct BerechtigungFrei {
    void operator()(gnutls_certificate_credentials_t b) const {
        gnutls_certificate_free_credentials(b);
    }
};
using Zertifikat = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, ZertifikatFrei>;
using Schluessel = std::unique_ptr<std::remove_pointer_t<gnutls_x509_privkey_t>, SchluesselFrei>;
using Berechtigung =
    std::unique_ptr<std::remove_pointer_t<gnutls_certificate_credentials_t>, BerechtigungFrei>;

// The key's text is wiped whichever way the call ends.
struct Geheimtext {
    std::string text;
    // `gnutls_memset` is used because a plain memset on memory about to be freed may be optimised
    // away. Text copied out into another string is not covered.
    ~Geheimtext() {
        if (!text.empty()) gnutls_memset(text.data(), 0, text.size());
    }
};

std::string benannt(const std::string& pfad) {
    return "'" + pfad + "'";
}

// Borrows the string's memory: the string must outlive the datum and stay unchanged meanwhile. The
// cast is there because `gnutls_datum_t` has no const pointer; it must go only to calls that read.
gnutls_datum_t datum(const std::string& text) {
    return {reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
            static_cast<unsigned>(text.size())};
}

// Whatever is at `pfad`, a dangling link or an entry that cannot be examined too, is not
// written over.
bool vorhanden(const std::string& pfad) {
    struct stat st {};
    // Only ENOENT counts as free, which includes a folder that does not exist yet. A path refused
    // with EACCES counts as taken, so `bereitstellen` does not make a new pair over it.
    return ::lstat(pfad.c_str(), &st) == 0 || errno != ENOENT;
}

std::string gnutlsFehler(int code) {
    return gnutls_strerror(code);
}

// Gives 32 bytes as 64 hex digits with 31 colons, 95 characters in all; the byte 0x0F becomes
// "0F". An empty result means failure, which `verwenden` turns into an error.
std::string fingerabdruck(gnutls_x509_crt_t zertifikat) {
    unsigned char summe[32];
    size_t laenge = sizeof summe;
    if (gnutls_x509_crt_get_fingerprint(zertifikat, GNUTLS_DIG_SHA256, summe, &laenge) != 0 ||
        laenge != sizeof summe)
        return {};
    static const char ziffern[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < laenge; ++i) {
        if (i > 0) text += ':';
        text += ziffern[summe[i] >> 4];
        text += ziffern[summe[i] & 0xf];
    }
    return text;
}

// Loads the pair into credentials that are discarded on return: only the verdict and the
// fingerprint leave this function.
VncZertifikat::Ergebnis verwenden(const std::string& schluessel, const std::string& zertifikat) {
    VncZertifikat::Ergebnis e;
    Geheimtext schluesseltext;
    if (!Geheimdatei::lesen(schluessel, schluesseltext.text, e.fehler)) {
        e.fehler = "the TLS key " + e.fehler;
        return e;
    }
    std::ifstream ein(zertifikat, std::ios::binary);
    std::ostringstream zertifikattext;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty
    // certificate file ends here too and not at the PEM import.
    if (!ein || !(zertifikattext << ein.rdbuf())) {
        e.fehler = "the TLS certificate " + benannt(zertifikat) + " can not be read";
        return e;
    }
    const std::string pem = zertifikattext.str();
    gnutls_x509_crt_t roh = nullptr;
    if (gnutls_x509_crt_init(&roh) != 0) {
        e.fehler = "GnuTLS can not start (out of memory)";
        return e;
    }
    Zertifikat z(roh);
    const gnutls_datum_t zd = datum(pem), sd = datum(schluesseltext.text);
    if (int r = gnutls_x509_crt_import(z.get(), &zd, GNUTLS_X509_FMT_PEM); r != 0) {
        e.fehler = "the TLS certificate " + benannt(zertifikat) +
                   " is not a PEM certificate: " + gnutlsFehler(r);
        return e;
    }
    gnutls_certificate_credentials_t b = nullptr;
    if (gnutls_certificate_allocate_credentials(&b) != 0) {
        e.fehler = "GnuTLS can not start (out of memory)";
        return e;
    }
    Berechtigung berechtigung(b);
    // What the server will load, checked as it loads it: the key must belong to the certificate.
    if (int r = gnutls_certificate_set_x509_key_mem(berechtigung.get(), &zd, &sd,
                                                    GNUTLS_X509_FMT_PEM);
        r < 0) {
        // A mismatch gets its own text because each file may be fine alone; other failures carry
        // GnuTLS's explanation.
        e.fehler = r == GNUTLS_E_CERTIFICATE_KEY_MISMATCH
                       ? "the TLS key " + benannt(schluessel) +
                             " does not belong to the certificate " + benannt(zertifikat)
                       : "the TLS key " + benannt(schluessel) + " and certificate " +
                             benannt(zertifikat) + " can not be used: " + gnutlsFehler(r);
        return e;
    }
    e.fingerabdruck = fingerabdruck(z.get());
    if (e.fingerabdruck.empty()) {
        e.fehler = "the fingerprint of " + benannt(zertifikat) + " can not be computed";
        return e;
    }
    e.ok = true;
    return e;
}

// A self-signed pair for a TLS server on this machine, as PEM texts.
bool paarMachen(Geheimtext& schluesselPem, std::string& zertifikatPem, std::string& fehler) {
    gnutls_x509_privkey_t rohSchluessel = nullptr;
    gnutls_x509_crt_t rohZertifikat = nullptr;
    if (gnutls_x509_privkey_init(&rohSchluessel) != 0) {
        fehler = "GnuTLS can not start (out of memory)";
        return false;
    }
    Schluessel s(rohSchluessel);
    if (gnutls_x509_crt_init(&rohZertifikat) != 0) {
        fehler = "GnuTLS can not start (out of memory)";
        return false;
    }
    Zertifikat z(rohZertifikat);
    // From here `r` holds the first error: each later GnuTLS step runs only while it is 0, so the
    // single check at the end reports the step that failed.
    int r = gnutls_x509_privkey_generate(s.get(), GNUTLS_PK_ECDSA,
                                         GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
    // The first byte ends up between 0x40 and 0x7F: 0xFF becomes 0x7F and 0x00 becomes 0x40. The
    // sign bit is clear and the leading byte is not zero.
    unsigned char serie[16];
    if (r == 0) r = gnutls_rnd(GNUTLS_RND_NONCE, serie, sizeof serie);
    // Positive and of full length, as DER wants a serial number.
    serie[0] = static_cast<unsigned char>((serie[0] & 0x7f) | 0x40);
    const std::time_t jetzt = std::time(nullptr);
    char rechner[HOST_NAME_MAX + 1] = {};
    // The last byte of the zeroed buffer is held back, so even a cut-off name is terminated.
    // "localhost" is skipped because it is entered below anyway.
    const bool mitRechner = ::gethostname(rechner, sizeof rechner - 1) == 0 &&
                            rechner[0] != '\0' && std::strcmp(rechner, "localhost") != 0;
    const unsigned char v4[4] = {127, 0, 0, 1};
    unsigned char v6[16] = {};
    v6[15] = 1;
    const char name[] = "zyklora-panel";
    if (r == 0) r = gnutls_x509_crt_set_version(z.get(), 3);
    if (r == 0) r = gnutls_x509_crt_set_serial(z.get(), serie, sizeof serie);
    // A day back, so that a viewer whose clock lags a little takes it at once.
    if (r == 0) r = gnutls_x509_crt_set_activation_time(z.get(), jetzt - 24 * 3600);
    // 3652 days are about ten years, counted from now and not from the activation time a day
    // earlier.
    if (r == 0)
        r = gnutls_x509_crt_set_expiration_time(z.get(), jetzt + std::time_t{3652} * 24 * 3600);
    if (r == 0)
        r = gnutls_x509_crt_set_dn_by_oid(z.get(), GNUTLS_OID_X520_COMMON_NAME, 0, name,
                                          sizeof name - 1);
    if (r == 0) r = gnutls_x509_crt_set_key(z.get(), s.get());
    // 0 marks the certificate as not a CA, and the negative path length leaves that limit out.
    if (r == 0) r = gnutls_x509_crt_set_basic_constraints(z.get(), 0, -1);
    if (r == 0) r = gnutls_x509_crt_set_key_usage(z.get(), GNUTLS_KEY_DIGITAL_SIGNATURE);
    if (r == 0) r = gnutls_x509_crt_set_key_purpose_oid(z.get(), GNUTLS_KP_TLS_WWW_SERVER, 0);
    // These are the names a viewer can match against. Addresses go in as raw bytes, 4 for IPv4 and
    // 16 for IPv6, not as text. The append flag keeps the earlier entries, which setting would
    // replace.
    if (r == 0)
        r = gnutls_x509_crt_set_subject_alt_name(z.get(), GNUTLS_SAN_IPADDRESS, v4, sizeof v4,
                                                 GNUTLS_FSAN_APPEND);
    if (r == 0)
        r = gnutls_x509_crt_set_subject_alt_name(z.get(), GNUTLS_SAN_IPADDRESS, v6, sizeof v6,
                                                 GNUTLS_FSAN_APPEND);
    if (r == 0)
        r = gnutls_x509_crt_set_subject_alt_name(z.get(), GNUTLS_SAN_DNSNAME, "localhost", 9,
                                                 GNUTLS_FSAN_APPEND);
    if (r == 0 && mitRechner)
        r = gnutls_x509_crt_set_subject_alt_name(z.get(), GNUTLS_SAN_DNSNAME, rechner,
                                                 std::strlen(rechner), GNUTLS_FSAN_APPEND);
    unsigned char kennung[64];
    size_t kennungLaenge = sizeof kennung;
    // Needs the public key set above. `kennungLaenge` goes in as the buffer's size and comes back
    // as the identifier's length, which the next call relies on.
    if (r == 0) r = gnutls_x509_crt_get_key_id(z.get(), 0, kennung, &kennungLaenge);
    if (r == 0) r = gnutls_x509_crt_set_subject_key_id(z.get(), kennung, kennungLaenge);
    // The certificate is its own issuer. Signing comes after all the fields, because the signature
    // covers them; a field set later would not be covered.
    if (r == 0) r = gnutls_x509_crt_sign2(z.get(), z.get(), s.get(), GNUTLS_DIG_SHA256, 0);
    gnutls_datum_t d{};
    if (r == 0) r = gnutls_x509_crt_export2(z.get(), GNUTLS_X509_FMT_PEM, &d);
    if (r == 0) {
        zertifikatPem.assign(reinterpret_cast<const char*>(d.data), d.size);
        gnutls_free(d.data);
        // The same datum receives the key next, so the freed pointer is cleared first.
        d = {};
        r = gnutls_x509_privkey_export2_pkcs8(s.get(), GNUTLS_X509_FMT_PEM, nullptr,
                                              GNUTLS_PKCS_PLAIN, &d);
    }
    if (r == 0) {
        schluesselPem.text.assign(reinterpret_cast<const char*>(d.data), d.size);
        // The library's own copy of the private key is wiped before it is freed; the copy in
        // `schluesselPem` is wiped by its destructor.
        gnutls_memset(d.data, 0, d.size);
        gnutls_free(d.data);
    }
    if (r != 0) {
        fehler = "no TLS key and certificate can be made: " + gnutlsFehler(r);
        return false;
    }
    return true;
}

}  // namespace

VncZertifikat::Ergebnis VncZertifikat::bereitstellen(const std::string& schluessel,
                                                     const std::string& zertifikat,
                                                     bool erzeugen) {
    const bool mitSchluessel = vorhanden(schluessel), mitZertifikat = vorhanden(zertifikat);
    if (mitSchluessel && mitZertifikat) return verwenden(schluessel, zertifikat);
    Ergebnis e;
    // One of the two is an engineer's or left from a failure: the other cannot be made to it.
    if (mitSchluessel || mitZertifikat) {
        // `da` is the path that exists and `fehlt` the one that does not. With only the key
        // present, the message says the key exists but its certificate does not, and suggests
        // removing the key.
        const std::string& da = mitSchluessel ? schluessel : zertifikat;
        const std::string& fehlt = mitSchluessel ? zertifikat : schluessel;
        e.fehler = std::string("the TLS ") + (mitSchluessel ? "key " : "certificate ") +
                   benannt(da) + " exists but its " + (mitSchluessel ? "certificate " : "key ") +
                   benannt(fehlt) + " does not; put it there, or remove " + benannt(da) +
                   " to have a new pair made";
        return e;
    }
    // Reached only when both are missing. `VncEinstellungen::lesen` clears the matching setting
    // for an engineer's pair, so mistyped paths can be reported instead of filled with a new pair.
    if (!erzeugen) {
        e.fehler = "neither the TLS key " + benannt(schluessel) + " nor the certificate " +
                   benannt(zertifikat) + " exists";
        return e;
    }
    Geheimtext schluesselPem;
    std::string zertifikatPem;
    // The order matters: the pair is complete in memory before a folder or file is touched, so a
    // failed generation leaves nothing behind. Each path gets its own folder call since the two
    // may differ.
    if (!paarMachen(schluesselPem, zertifikatPem, e.fehler) ||
        !Geheimdatei::ordnerAnlegen(schluessel, e.fehler) ||
        !Geheimdatei::ordnerAnlegen(zertifikat, e.fehler) ||
        !Geheimdatei::schreiben(schluessel, schluesselPem.text, 0600, false, e.fehler))
        return e;
    if (!Geheimdatei::schreiben(zertifikat, zertifikatPem, 0644, false, e.fehler)) {
        // A key alone would be refused from now on; it is this call's own, so it goes.
        ::unlink(schluessel.c_str());
        return e;
    }
    // Reads the new files back, so the fingerprint comes from what is on disk. This replaces the
    // whole result, so `neu` must be set afterwards; it stays false if the check fails.
    e = verwenden(schluessel, zertifikat);
    e.neu = e.ok;
    return e;
}

}  // namespace zyklora::host
