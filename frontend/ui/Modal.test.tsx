import { expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { Modal, ModalBody, ModalFooter } from "./Modal";

test("a modal closes only by its ×: neither the layer nor a key closes it", () => {
  const onClose = vi.fn();
  render(
    <Modal title="Nouveau fournisseur" width="md" onClose={onClose}>
      <ModalBody>
        <input aria-label="Nom fournisseur" />
      </ModalBody>
      <ModalFooter>
        <button type="button">ANNULER</button>
      </ModalFooter>
    </Modal>,
  );
  const dialog = screen.getByRole("dialog", { name: "Nouveau fournisseur" });
  fireEvent.click(dialog.parentElement!);
  fireEvent.keyDown(screen.getByLabelText("Nom fournisseur"), { key: "Escape" });
  expect(onClose).not.toHaveBeenCalled();
  fireEvent.click(screen.getByRole("button", { name: "Fermer" }));
  expect(onClose).toHaveBeenCalledOnce();
  expect(screen.getByRole("button", { name: "Fermer" })).toHaveTextContent("×");
});
