import { expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { Trash2 } from "lucide-react";
import { TintButton } from "./tints";

test("a tint button acts without submitting the form it stands in", () => {
  const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
  const onClick = vi.fn();
  render(
    <form onSubmit={onSubmit}>
      <TintButton tone="red" icon={Trash2} onClick={onClick}>
        {" Supprimer"}
      </TintButton>
    </form>,
  );
  const button = screen.getByRole("button", { name: "Supprimer" });
  fireEvent.click(button);
  expect(onClick).toHaveBeenCalledOnce();
  expect(onSubmit).not.toHaveBeenCalled();
  expect(button.textContent).toBe(" Supprimer");
  expect(button.querySelector("svg")).not.toBeNull();
});
