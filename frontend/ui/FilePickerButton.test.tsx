import { expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { FilePickerButton } from "./FilePickerButton";

test("the file picker button opens its field, reports the first file, and the same file again", async () => {
  const onFile = vi.fn();
  const user = userEvent.setup();
  render(
    <FilePickerButton accept="image/*" onFile={onFile}>
      MODIFIER LOGO
    </FilePickerButton>,
  );
  const field = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  const opened = vi.fn();
  field.addEventListener("click", opened);
  await user.click(screen.getByRole("button", { name: "MODIFIER LOGO" }));
  expect(opened).toHaveBeenCalledOnce();
  expect(field).toHaveAttribute("accept", "image/*");

  const logo = new File(["x"], "logo.png", { type: "image/png" });
  await user.upload(field, [logo, new File(["y"], "autre.png", { type: "image/png" })]);
  await user.upload(field, logo);
  expect(onFile.mock.calls.map(([file]) => (file as File).name)).toEqual(["logo.png", "logo.png"]);
  fireEvent.change(field, { target: { files: [] } });
  expect(onFile).toHaveBeenCalledTimes(2);
});
