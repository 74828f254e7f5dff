// The consultation screen in the real window: a visit recorded from a first
// appointment's card, with the dates and times typed as key presses, ends in
// the state database; the blank prescription leaves through the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e/harness.h"
#include "e2e/ui_steps.h"
#include "shell/gtk/gobject_ptr.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;
using e2e::js_string;

// The ^= operator matches any dialog label that starts with this text.
const std::string kForm = "[role=dialog][aria-label^='Nouvelle consultation']";

std::string in_form(const std::string& selector) { return kForm + " " + selector; }

// ASSERT only returns from this function, so each caller checks HasFatalFailure afterward. The
// first stored document must exist before the account is created.
void sign_in(e2e::Harness& app) {
  app.start();
  ASSERT_FALSE(wait_stored(app).empty());
  create_account(app);
}

// Picks an option of a list as the page's own change would.
void choose(e2e::Harness& app, const std::string& selector, const std::string& value) {
  // A value that is not among the options leaves list.value empty. The check below then catches an
  // option that is absent.
  auto chosen = app.js("const list = document.querySelector(" + js_string(selector) + ");"
                       "list.value = " + js_string(value) + ";"
                       "list.dispatchEvent(new Event('change', { bubbles: true }));"
                       "return list.value;");
  ASSERT_TRUE(chosen.ok() && *chosen == value) << selector << ": " << (chosen ? *chosen : chosen.error());
}

// toISOString is in UTC, and its first ten characters give the YYYY-MM-DD form.
std::string today(e2e::Harness& app) { return *app.js("return new Date().toISOString().slice(0, 10);"); }

TEST(ConsultationE2e, TheMainRoadFromAFirstAppointmentCardEndsInTheStoredRow) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;

  // The planning form's time, typed as digits: 0945 is 09:45.
  click_button(app, "PLANIFIER");
  ASSERT_TRUE(app.wait_for("document.querySelector('input[name=patientNom]')"));
  type_into(app, "input[name=patientNom]", "RAKOTO Jean");
  type_into(app, "input[name=heure]", "0945");
  // Typing the digits 0945 must give the value 09:45.
  EXPECT_EQ(field_value(app, "input[name=heure]", "09:45"), "09:45");
  click_button(app, "ENREGISTRER");
  ASSERT_TRUE(shows(app, "RAKOTO Jean")) << page_text(app);
  // The card's " Consulter" (a fresh document also holds a sample appointment).
  ASSERT_TRUE(app.js("[...document.querySelectorAll('article')].find((card) => card.textContent.includes('RAKOTO Jean'))"
                     ".querySelector('button').click(); return 'ok';")
                  .ok());
  ASSERT_TRUE(app.wait_for("document.querySelector(" + js_string(kForm) + ")")) << page_text(app);
  EXPECT_EQ(field_value(app, in_form("[name=patientNom]"), "RAKOTO Jean"), "RAKOTO Jean");

  // The visible field that follows the birth date's hidden one.
  type_into(app, in_form("input[name=dateNaissance] + input"), "14071990");
  // The digits 14071990, typed as day, month and year, become 1990-07-14 in the hidden field.
  EXPECT_EQ(field_value(app, in_form("[name=dateNaissance]"), "1990-07-14"), "1990-07-14");
  type_into(app, in_form("[name=adresse]"), "Lot II A 12 Ambohijatovo");
  type_into(app, in_form("[name=poids]"), "70,5");
  // The decimal comma in 70,5 is stored as the point in 70.5.
  EXPECT_EQ(field_value(app, in_form("[name=poids]"), "70.5"), "70.5");
  type_into(app, in_form("[name=tensionArterielleDroite]"), "12080");
  // The digits 12080 become 120/80.
  EXPECT_EQ(field_value(app, in_form("[name=tensionArterielleDroite]"), "120/80"), "120/80");
  type_into(app, in_form("[name=traitements]"), "Paludisme simple");
  // The stock list is the unnamed select that holds an empty-valued option. The medication picked
  // is the value of its second child option.
  const std::string stock_list = in_form("select:not([name]):has(option[value=''])");
  const std::string medication = *app.js("return document.querySelector(" + js_string(stock_list + " option:nth-child(2)") + ").value;");
  choose(app, stock_list, medication);
  if (HasFatalFailure()) return;
  // The one added medication shows up later as medicamentsDonnes.length 1 and as one stock
  // movement.
  click_button(app, "AJOUTER MÉDICAMENT");
  type_into(app, in_form("[name=ordonnance]"), "Artesunate 100 mg\n1 cp matin et soir");
  type_into(app, in_form("[name=montant]"), "15000");
  // The digits 02042031 become 2031-04-02.
  type_into(app, in_form("[name=prochainRendezVousDate] + input"), "02042031");
  EXPECT_EQ(field_value(app, in_form("[name=prochainRendezVousDate]"), "2031-04-02"), "2031-04-02");
  type_into(app, in_form("[name=prochainRendezVousHeure]"), "1030");
  EXPECT_EQ(field_value(app, in_form("[name=prochainRendezVousHeure]"), "10:30"), "10:30");
  click_button(app, "ENREGISTRER");
  // The form must close once the visit is saved.
  ASSERT_TRUE(app.wait_for("!document.querySelector(" + js_string(kForm) + ")")) << page_text(app);

  // The wait lasts until the stored document holds the treatment text, that is, until the visit
  // has been written.
  const std::string document =
      wait_stored(app, [](const std::string& d) { return d.find("Paludisme simple") != std::string::npos; });
  ASSERT_FALSE(document.empty()) << page_text(app);
  // describe evaluates the expression over the stored document, which is named d. The visit's date
  // is today's and its status Consulté.
  EXPECT_EQ(describe(app, document,
                     "(() => { const c = d.db.consultations[0];"
                     " return [c.patientNom, c.date, c.dateNaissance, c.adresse, c.poids, c.tensionArterielleDroite,"
                     " c.ordonnance, c.montant, c.prochainRendezVousDate, c.prochainRendezVousHeure, c.statut,"
                     " c.medicamentsDonnes.length].join('|'); })()"),
            "RAKOTO Jean|" + today(app) +
                "|1990-07-14|Lot II A 12 Ambohijatovo|70.5|120/80|Artesunate 100 mg\n1 cp matin et soir|15000|2031-04-02|10:30|"
                "Consulté|1");
  // The first appointment is consumed and the follow-up planned at the typed day and time.
  EXPECT_EQ(describe(app, document,
                     "d.db.appointments.filter((a) => a.patientNom === 'RAKOTO Jean')"
                     ".map((a) => [a.date, a.heure, a.type].join(' ')).join(';')"),
            "2031-04-02 10:30 suivi");
  // One SORTIE movement with source Consultation is stored, along with a payment of 15000 due
  // whose status is Dette.
  EXPECT_EQ(describe(app, document,
                     "[d.db.stockMovements.length, d.db.stockMovements[0].type, d.db.stockMovements[0].source,"
                     " d.db.payments[0].montantDu, d.db.payments[0].statut].join('|')"),
            "1|SORTIE|Consultation|15000|Dette");
}

TEST(ConsultationE2e, TheBlankPrescriptionIsSavedThroughTheSaveDialog) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;
  open_screen(app, "/consultations");
  if (HasFatalFailure()) return;
  click_button(app, "NOUVELLE CONSULTATION SANS RENDEZ-VOUS");
  ASSERT_TRUE(app.wait_for("document.querySelector(" + js_string(kForm) + ")")) << page_text(app);
  type_into(app, in_form("[name=patientNom]"), "Nomeny Luc");
  type_into(app, in_form("[name=age]"), "34");
  type_into(app, in_form("[name=adresse]"), "Ivandry");
  choose(app, in_form("select:not([name]):has(option[value=A4])"), "A4");
  if (HasFatalFailure()) return;

  // The folder is created and the scripted file answer set before the click, since the save dialog
  // receives this path.
  const fs::path target = app.root() / "Documents" / "ordonnance.pdf";
  fs::create_directories(target.parent_path());
  app.dialogs().answer_file(target);
  click_button(app, "ORDONNANCE VIDE");
  EXPECT_TRUE(shows(app, "Ordonnance vide générée. Choisissez ou vérifiez l’emplacement d’enregistrement sur votre PC.", 30s))
      << page_text(app);
  // The loop is pumped until the file exists and is larger than 10000 bytes, because writing it
  // may finish after the message appears.
  ASSERT_TRUE(app.pump_until([&] { return fs::exists(target) && fs::file_size(target) > 10000; }, 15s));

  const auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 1u);
  // The default name joins the patient's name, with the space turned into an underscore, and
  // today's date.
  EXPECT_EQ(calls[0].options.default_name, "ordonnance_vide_Nomeny_Luc_" + today(app) + ".pdf");
  EXPECT_EQ(calls[0].options.filter.name, "Fichier PDF");

  // These holders free what the spawn call gives back; out() passes their address to be filled.
  shell::gtk::GCharPtr output, errors;
  shell::gtk::GErrorPtr error;
  gint status = -1;
  const std::string command = "pdfinfo " + target.string();
  // pdfinfo runs to its end; if it cannot be started, the GError message explains why.
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), shell::gtk::out(output), shell::gtk::out(errors), &status,
                                        shell::gtk::out(error)))
      << (error ? error->message : "");
  EXPECT_EQ(status, 0) << (errors ? errors.get() : "");
  const std::string info = output ? output.get() : "";
  // The PDF has exactly one page.
  EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +1\n"))) << info;
  // 595 × 842 points is the A4 size as pdfinfo reports it.
  EXPECT_TRUE(std::regex_search(info, std::regex("\nPage size: +595 x 842 pts \\(A4\\)\n"))) << info;
  // The form stays open with what was typed.
  EXPECT_EQ(field_value(app, in_form("[name=patientNom]"), "Nomeny Luc"), "Nomeny Luc");
}

}  // namespace
