// Suppliers and purchase orders in the real window: a supplier and an order
// of two lines typed with key presses into WebKitGTK's own controls (Enter
// included), the order received, and what that leaves in the state database.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/keys.h"
#include "e2e/ui_steps.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e::steps;
using e2e::js_string;

// The control of the open form named `name`, as a page expression.
std::string control(const std::string& name) {
  return "document.querySelector('form [name=\"" + name + "\"]')";
}

// Types `text` key by key over what the open form's control `name` holds.
void type_named(e2e::Harness& app, const std::string& name, const std::string& text) {
  ASSERT_TRUE(app.wait_for(control(name))) << name << " in " << page_text(app);
  type_into(app, "form [name=\"" + name + "\"]", text);
  EXPECT_EQ(field_value(app, "form [name=\"" + name + "\"]", text), text) << name;
}

// Picks the entry of a choice list whose text is `label`, as a click in the list would.
void choose(e2e::Harness& app, const std::string& name, const std::string& label) {
  ASSERT_TRUE(app.wait_for("[..." + control(name) + ".options].some((o) => o.text === " + js_string(label) + ")"))
      << label << " in " << name;
  auto chosen = app.js("const list = " + control(name) + ";\n"
                       "list.value = [...list.options].find((o) => o.text === " + js_string(label) + ").value;\n"
                       "list.dispatchEvent(new Event('change', { bubbles: true }));\n"
                       "return 'ok';");
  ASSERT_TRUE(chosen.ok()) << chosen.error();
}

TEST(PurchasingE2e, AnOrderTypedInTheWindowAndReceivedEndsInTheStoredRow) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;

  open_screen(app, "/suppliers");
  click_button(app, "NOUVEAU FOURNISSEUR");
  type_named(app, "nom", "Bema Distribution");
  type_named(app, "telephone", "032 11 222 33");
  click_button(app, "ENREGISTRER");
  ASSERT_FALSE(wait_stored(app, [](const std::string& d) { return d.find("Bema Distribution") != std::string::npos; })
                   .empty());

  open_screen(app, "/purchase-orders");
  if (HasFatalFailure()) return;
  click_button(app, "NOUVEAU BON DE COMMANDE");
  choose(app, "fournisseurId", "Bema Distribution");

  // A medication typed by hand, with its expiry typed into the date field.
  type_named(app, "nom", "Serum glucose 5%");
  // Enter in the editor submits the whole order, which has no line yet: it adds nothing.
  e2e::keys::press(GTK_WIDGET(app.window()), GDK_KEY_Return);
  EXPECT_EQ(dialog_message(app), "Veuillez ajouter au moins un médicament au bon de commande.");
  ASSERT_TRUE(app.js("document.querySelector('.important-dialog-ok').click(); return 'ok';").ok());
  EXPECT_TRUE(shows(app, "Aucune ligne ajoutée.")) << page_text(app);
  type_named(app, "uniteVente", "poche");
  type_named(app, "nombreConditionnements", "3");
  type_named(app, "unitesParConditionnement", "10");
  type_named(app, "prixUnitaire", "250");
  // The editor's date field, found by its label as a screen reader finds it.
  const std::string expiry = "[...document.querySelectorAll('label')].find((l) => l.textContent === 'Date expiration').control";
  ASSERT_TRUE(app.js(expiry + ".focus(); return 'ok';").ok());
  e2e::keys::type(GTK_WIDGET(app.window()), "31122027");
  EXPECT_TRUE(app.wait_for(expiry + ".value === '31/12/2027'"));
  EXPECT_TRUE(shows(app, "Quantité calculée : 30 poche(s)")) << page_text(app);
  click_button(app, "AJOUTER AU BON");

  // A sample medication of the new practice, chosen in the list.
  choose(app, "medicationId", "Paracétamol 500mg");
  type_named(app, "nombreConditionnements", "2");
  EXPECT_TRUE(shows(app, "Quantité calculée : 20 comprimé(s)")) << page_text(app);
  click_button(app, "AJOUTER AU BON");
  EXPECT_TRUE(shows(app, "Paracétamol 500mg2 plaquette20 comprimé")) << page_text(app);
  click_button(app, "ENREGISTRER LE BON");

  const std::string ordered =
      wait_stored(app, [](const std::string& d) { return d.find("Serum glucose 5%") != std::string::npos; });
  ASSERT_FALSE(ordered.empty()) << page_text(app);
  const std::string id = describe(app, ordered, "d.db.purchaseOrders[0].id");
  EXPECT_EQ(describe(app, ordered, "[d.db.purchaseOrders[0].statut, d.db.purchaseOrders[0].total].join('|')"),
            "Commandé|13500");

  click_button(app, "Réceptionner");
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
  EXPECT_EQ(dialog_message(app),
            "Marquer le bon " + upper + " comme reçu et ajouter automatiquement les médicaments au stock ?");
  ASSERT_TRUE(app.js("document.querySelector('.important-dialog-ok').click(); return 'ok';").ok());

  const std::string received =
      wait_stored(app, [](const std::string& d) { return d.find("\"Reçu\"") != std::string::npos; });
  ASSERT_FALSE(received.empty()) << page_text(app);
  EXPECT_EQ(describe(app, received, "d.db.purchaseOrders.map((o) => o.id + ':' + o.statut).join(',')"), id + ":Reçu");
  EXPECT_EQ(describe(app, received,
                     "(() => { const m = d.db.medications.find((x) => x.nom === 'Serum glucose 5%');"
                     " return [m.stock, m.uniteVente, m.prixAchat, m.dateExpiration].join('|'); })()"),
            "30|poche|250|2027-12-31");
  EXPECT_EQ(describe(app, received, "d.db.medications.find((x) => x.nom === 'Paracétamol 500mg').stock"), "170");
  EXPECT_EQ(describe(app, received,
                     "d.db.stockMovements.slice(0, 2).map((m) => [m.medicationNom, m.quantite, m.stockApres,"
                     " m.source, m.purchaseOrderId].join('|')).join(',')"),
            "Paracétamol 500mg|20|170|Bon de commande|" + id + ",Serum glucose 5%|30|30|Bon de commande|" + id);
  // The received card keeps no button.
  EXPECT_TRUE(app.wait_for("![...document.querySelectorAll('article button')].length")) << page_text(app);
}

}  // namespace
