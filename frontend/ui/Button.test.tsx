import { describe, expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { Button } from "./Button";

describe("Button", () => {
  test("without a type it submits its form; type=button does not", () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button>Envoyer</Button>
        <Button type="button">Autre</Button>
      </form>,
    );
    fireEvent.click(screen.getByText("Autre"));
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Envoyer"));
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Envoyer")).not.toHaveAttribute("type");
  });

  test.each([
    [undefined, "bg-accent"],
    ["secondary", "bg-line"],
    ["danger", "bg-red-600"],
    ["success", "bg-green-600"],
  ] as const)("variant %s has its background and the caller's classes come last", (variant, background) => {
    render(
      <Button variant={variant} className="w-full">
        Go
      </Button>,
    );
    const classes = screen.getByRole("button").className.split(" ");
    expect(classes).toContain(background);
    expect(classes.at(-1)).toBe("w-full");
  });

  test("passes the other button properties through", () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick} aria-label="fermer">
        x
      </Button>,
    );
    const button = screen.getByRole("button", { name: "fermer" });
    expect(button).toBeDisabled();
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });
});
